#include "features/pos/data/pos_remote_catalog.h"

#include "core/grpc/clients/product_service_client.h"
#include "core/grpc/clients/service_catalog_service_client.h"
#include "core/grpc/requests/catalog_requests.h"
#include "core/session/api_clients.h"

namespace morvia {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

std::optional<QString> nonEmpty(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return QString::fromStdString(s);
}

std::optional<CategoryEntity> remoteCategoryOf(bool present, const category::CategoryItem& item) {
  if (!present || item.id().empty()) return std::nullopt;
  CategoryEntity c;
  c.id = text(item.id());
  c.parentId = nonEmpty(item.parent_id());
  c.name = text(item.name());
  c.slug = text(item.slug());
  c.path = item.path().empty() ? c.name : text(item.path());
  c.sortOrder = item.sort_order();
  c.active = item.active();
  return c;
}

}  // namespace

ProductEntity productFromItem(const product::ProductItem& item) {
  ProductEntity p;
  p.id = text(item.id());
  p.orgId = text(item.org_id());
  p.sku = text(item.sku());
  p.name = text(item.name());
  p.barcode = nonEmpty(item.barcode());
  p.brandId = nonEmpty(item.brand_id());
  p.unitPriceCents = item.unit_price_cents();
  p.netPriceCents = item.net_price_cents();
  p.taxRatePct = item.tax_rate_pct();
  p.isTaxExempt = item.is_tax_exempt();
  p.categoryId = nonEmpty(item.category_id());
  p.category = remoteCategoryOf(item.has_category(), item.category());
  p.active = item.active();
  if (!item.sale_type().empty()) p.saleType = text(item.sale_type());
  p.priceUnit = text(item.price_unit());
  p.stockUnit = text(item.stock_unit());
  p.saleUnit = text(item.sale_unit());
  p.scalePlu = nonEmpty(item.scale_plu());
  p.isPinned = item.is_pinned();
  if (item.min_sale_qty() > 0) p.minSaleQty = item.min_sale_qty();
  p.isPack = item.is_pack();
  p.imagePath = nonEmpty(item.image_path());
  return p;
}

ServiceEntity serviceFromItem(const servicecatalog::ServiceItem& item) {
  ServiceEntity s;
  s.id = text(item.id());
  s.orgId = text(item.org_id());
  s.name = text(item.name());
  s.description = text(item.description());
  s.unitPriceCents = item.unit_price_cents();
  s.netPriceCents = item.net_price_cents();
  s.taxRatePct = item.tax_rate_pct();
  s.categoryId = nonEmpty(item.category_id());
  s.category = remoteCategoryOf(item.has_category(), item.category());
  s.active = item.active();
  if (!item.pricing_mode().empty()) s.pricingMode = text(item.pricing_mode());
  if (item.min_duration_hours() > 0) s.minDurationHours = item.min_duration_hours();
  return s;
}

PosRemoteCatalog::PosRemoteCatalog(std::shared_ptr<ApiClients> clients) : clients_(std::move(clients)) {}

QFuture<QList<ProductEntity>> PosRemoteCatalog::searchProducts(const QString& search) const {
  return listProducts(search, kPageSize);
}

QFuture<QList<ProductEntity>> PosRemoteCatalog::lookupProducts(const QString& code) const {
  return listProducts(code, kCodeLookupSize);
}

QFuture<QList<ProductEntity>> PosRemoteCatalog::listProducts(const QString& search, int pageSize) const {
  const auto request = requests::listProducts({.search = search, .pageSize = pageSize});
  return clients_->make<ProductServiceClient>().listProducts(request).then(
      QtFuture::Launch::Sync, [](const product::ListProductsResponse& response) {
        QList<ProductEntity> out;
        out.reserve(response.products_size());
        for (const auto& item : response.products()) out << productFromItem(item);
        return out;
      });
}

QFuture<QList<ServiceEntity>> PosRemoteCatalog::searchServices(const QString& search) const {
  servicecatalog::ListServicesRequest request;
  request.set_search(search.toStdString());
  request.set_page(1);
  request.set_page_size(kPageSize);
  return clients_->make<ServiceCatalogServiceClient>().listServices(request).then(
      QtFuture::Launch::Sync, [](const servicecatalog::ListServicesResponse& response) {
        QList<ServiceEntity> out;
        out.reserve(response.services_size());
        for (const auto& item : response.services()) out << serviceFromItem(item);
        return out;
      });
}

const Provider<PosRemoteCatalog> posRemoteCatalogProvider{
    [](Scope& scope) { return std::make_shared<PosRemoteCatalog>(scope.read(apiClientsProvider)); },
    "posRemoteCatalogProvider"};

}  // namespace morvia
