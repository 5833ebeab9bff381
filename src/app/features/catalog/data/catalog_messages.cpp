/*
 * Translates between the server's protobuf messages and the catalogue's entities. On the way in,
 * each text goes through one capping helper, and small helpers decide whether an empty text, a
 * non-positive number or an unreadable time becomes absent or a default. The two listings share a
 * template that maps their items with the single-entity functions. On the way out, a product or a
 * set of service fields is flattened into the arguments of a request, where optionals collapse to
 * "" or 0. The functions keep no state between calls.
 */
#include "features/catalog/data/catalog_messages.h"

#include "core/grpc/mapped_call.h"
#include "core/grpc/requests/catalog_requests.h"
#include "core/grpc/requests/service_requests.h"
#include "core/utils/server_time.h"
#include "core/utils/wire_text.h"
#include "features/catalog/domain/catalog_repositories.h"
#include "proto/brand.pb.h"
#include "proto/category.pb.h"
#include "proto/product.pb.h"
#include "proto/servicecatalog.pb.h"

namespace morvia {

namespace {

// Ids take this path as well as names and descriptions, so the cap holds for each of them.
QString text(const std::string& s) { return cappedFromWire(s); }

// An unset protobuf string reads as empty by default, so unset and empty both end as absent here.
std::optional<QString> nonEmpty(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return text(s);
}

// The fallback is returned as it stands, without the cap; the callers pass short constants.
QString orDefault(const std::string& s, const QString& fallback) { return s.empty() ? fallback : text(s); }

// Parsed leniently; an empty or unreadable text gives no time.
std::optional<QDateTime> timeOf(const std::string& s) {
  if (s.empty()) return std::nullopt;
  const QDateTime time = fromServerTime(text(s));
  // An invalid time must not pass as a present one: the row mapping puts the current time only
  // where the value is absent.
  if (!time.isValid()) return std::nullopt;
  return time;
}

// 0.5 stays 0.5, while 0 and -1 become absent; NaN does too, since its comparison with 0 is false.
std::optional<double> positive(double value) {
  if (value > 0) return value;
  return std::nullopt;
}

const QString kUnit = QStringLiteral("unit");

// A listing answer: its items mapped in order, its total, and its page size (50 when
// the answer gives none).
template <class Listing, class Entity, class Items, class Map>
Listing listingOf(QList<Entity> Listing::*entities, const Items& items, int total, int pageSize, Map map) {
  // The member pointer selects the list to fill, so products and services can share this body.
  Listing listing;
  listing.pageSize = pageSize < 1 ? 50 : pageSize;
  for (const auto& item : items) (listing.*entities).append(map(item));
  // Must follow the loop, because it takes the number of items actually mapped beside the server's
  // total.
  listing.total = listedCount(total, (listing.*entities).size());
  return listing;
}

}  // namespace

CategoryEntity categoryFromMessage(const category::CategoryItem& item) {
  CategoryEntity c;
  c.id = text(item.id());
  // Without this, an empty parent id would look like a parent whose id is "".
  c.parentId = nonEmpty(item.parent_id());
  c.name = text(item.name());
  c.slug = text(item.slug());
  c.path = text(item.path());
  c.description = nonEmpty(item.description());
  c.sortOrder = item.sort_order();
  c.active = item.active();
  return c;
}

ProductEntity productFromMessage(const product::ProductItem& item) {
  ProductEntity p;
  p.id = text(item.id());
  p.orgId = text(item.org_id());
  p.sku = text(item.sku());
  p.name = text(item.name());
  p.barcode = nonEmpty(item.barcode());
  p.brand = nonEmpty(item.brand());
  p.brandId = nonEmpty(item.brand_id());
  p.categoryId = nonEmpty(item.category_id());
  p.scalePlu = nonEmpty(item.scale_plu());
  p.imagePath = nonEmpty(item.image_path());
  p.unitPriceCents = item.unit_price_cents();
  p.netPriceCents = item.net_price_cents();
  p.costCents = item.cost_cents();
  p.taxRatePct = item.tax_rate_pct();
  p.isTaxExempt = item.is_tax_exempt();
  p.isPack = item.is_pack();
  p.isPinned = item.is_pinned();
  p.active = item.active();
  p.saleType = orDefault(item.sale_type(), kUnit);
  p.priceUnit = orDefault(item.price_unit(), kUnit);
  p.stockUnit = orDefault(item.stock_unit(), kUnit);
  p.saleUnit = orDefault(item.sale_unit(), kUnit);
  p.minSaleQty = positive(item.min_sale_qty());
  p.updatedAt = timeOf(item.updated_at());
  p.packItems.reserve(item.pack_items_size());
  // Components are taken over whether or not the item is marked as a pack; packItemRowsFor applies
  // that flag later, before anything is stored.
  for (const auto& component : item.pack_items())
    p.packItems.append(PackComponentEntity{text(component.product_id()), component.quantity()});
  // The getter returns a default message when none was sent, so without this check the product
  // would carry a category with an empty id and name.
  if (item.has_category()) p.category = categoryFromMessage(item.category());
  return p;
}

// An answer with page size 0 gives a listing of page size 50; one with 80 keeps 80.
ProductListing productListingFrom(const product::ListProductsResponse& answer) {
  return listingOf(&ProductListing::products, answer.products(), answer.total(), answer.page_size(), &productFromMessage);
}

ServiceEntity serviceFromMessage(const servicecatalog::ServiceItem& item) {
  ServiceEntity s;
  s.id = text(item.id());
  s.orgId = text(item.org_id());
  s.name = text(item.name());
  s.description = nonEmpty(item.description());
  s.unitPriceCents = item.unit_price_cents();
  s.netPriceCents = item.net_price_cents();
  s.taxRatePct = item.tax_rate_pct();
  s.categoryId = nonEmpty(item.category_id());
  s.active = item.active();
  s.pricingMode = orDefault(item.pricing_mode(), QStringLiteral("fixed"));
  s.minDurationHours = positive(item.min_duration_hours());
  s.updatedAt = timeOf(item.updated_at());
  if (item.has_category()) s.category = categoryFromMessage(item.category());
  return s;
}

ServiceListing serviceListingFrom(const servicecatalog::ListServicesResponse& answer) {
  return listingOf(&ServiceListing::services, answer.services(), answer.total(), answer.page_size(), &serviceFromMessage);
}

BrandEntity brandFromMessage(const brand::BrandItem& item) {
  BrandEntity b;
  b.id = text(item.id());
  b.orgId = text(item.org_id());
  b.name = text(item.name());
  b.imagePath = nonEmpty(item.image_path());
  b.active = item.active();
  b.updatedAt = timeOf(item.updated_at());
  return b;
}

// The product's id, active flag and update time are not copied, so an update has to pass the id
// beside these arguments.
requests::ProductFormArgs productFormArgs(const ProductEntity& p) {
  requests::ProductFormArgs a;
  a.sku = p.sku;
  a.name = p.name;
  a.barcode = p.barcode.value_or(QString());
  a.unitPriceCents = p.unitPriceCents;
  a.categoryId = p.categoryId.value_or(QString());
  a.saleType = p.saleType;
  a.priceUnit = p.priceUnit;
  a.stockUnit = p.stockUnit;
  // The mirror of positive(): an absent quantity goes out as 0 and a 0 coming back is absent
  // again, while 2.5 stays 2.5 both ways.
  a.minSaleQty = p.minSaleQty.value_or(0);
  a.netPriceCents = p.netPriceCents;
  a.isTaxExempt = p.isTaxExempt;
  a.costCents = p.costCents;
  a.isPack = p.isPack;
  a.packItems.reserve(p.packItems.size());
  for (const PackComponentEntity& c : p.packItems) a.packItems.push_back({c.productId, c.quantity});
  a.imagePath = p.imagePath.value_or(QString());
  a.saleUnit = p.saleUnit;
  a.scalePlu = p.scalePlu.value_or(QString());
  a.isPinned = p.isPinned;
  // Only the brand's id is sent; its display name stays behind.
  a.brandId = p.brandId.value_or(QString());
  return a;
}

requests::ServiceFormArgs serviceFormArgs(const ServiceFields& f) {
  requests::ServiceFormArgs a;
  a.name = f.name;
  a.description = f.description.value_or(QString());
  a.unitPriceCents = f.unitPriceCents;
  a.netPriceCents = f.netPriceCents;
  a.categoryId = f.categoryId.value_or(QString());
  a.pricingMode = f.pricingMode;
  // 0 stands for no least duration, and serviceFromMessage reads it back as absent.
  a.minDurationHours = f.minDurationHours.value_or(0);
  return a;
}

}  // namespace morvia
