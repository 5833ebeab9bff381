/*
 * Turns catalogue operations on products, brands, categories and services into gRPC requests, and
 * the answers into entities. Each method fills a request, asks clients_ for the matching client
 * and hands the call to mappedCall, together with the function that throws for a failure in its
 * area and the one that converts the answer. The methods keep no result between calls, so a caller
 * that needs an entity again must hold it or ask again.
 */
#include "features/catalog/data/catalog_grpc_datasources.h"

#include "core/grpc/clients/brand_service_client.h"
#include "core/grpc/clients/category_service_client.h"
#include "core/grpc/clients/product_service_client.h"
#include "core/grpc/clients/service_catalog_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/grpc/requests/catalog_requests.h"
#include "core/grpc/requests/service_requests.h"
#include "core/session/api_clients.h"
#include "features/catalog/data/catalog_messages.h"
#include "features/catalog/domain/catalog_exceptions.h"

namespace morvia {

namespace {

// toStdString encodes as UTF-8, which protobuf string fields require. A null QString and an empty
// one both become an empty string.
std::string utf8(const QString& s) { return s.toStdString(); }

// Serves the create and the update request alike, because both message types have these setters
// under the same names. It leaves out the active flag, which only the update sends.
template <class Request>
void fillCategory(Request& r, const CategoryFields& f) {
  // An unset parent goes out as an empty id, so "no parent" and an empty parentId give the same
  // request. The description below works the same way.
  r.set_parent_id(utf8(f.parentId.value_or(QString())));
  r.set_name(utf8(f.name));
  r.set_slug(utf8(f.slug));
  r.set_description(utf8(f.description.value_or(QString())));
  r.set_sort_order(f.sortOrder);
}

}  // namespace

// ---------------------------------------------------------------- products

Future<ProductEntity> ProductGrpcDatasource::createProduct(const ProductEntity& fields) const {
  // The entity handed back is built from the server's answer, not from fields, so callers should
  // go on with the returned one.
  return mappedCall(clients_->make<ProductServiceClient>().createProduct(requests::createProduct(productFormArgs(fields))),
                  &throwProductFailure,
                  [](const product::ProductResponse& answer) { return productFromMessage(answer.product()); });
}

Future<ProductEntity> ProductGrpcDatasource::updateProduct(const ProductEntity& product) const {
  // The id and the active flag travel beside the form fields, which are gathered by the same
  // function as for a creation. The names in these initialisers must keep the order in which the
  // struct declares its members.
  const auto request = requests::updateProduct({.id = product.id, .active = product.active, .fields = productFormArgs(product)});
  return mappedCall(clients_->make<ProductServiceClient>().updateProduct(request), &throwProductFailure,
                  [](const product::ProductResponse& answer) { return productFromMessage(answer.product()); });
}

Future<void> ProductGrpcDatasource::deleteProduct(const QString& id) const {
  product::DeleteProductRequest request;
  request.set_id(utf8(id));
  // The converter is empty because the caller gets no value, only completion; failures still go to
  // throwProductFailure.
  return mappedCall(clients_->make<ProductServiceClient>().deleteProduct(request), &throwProductFailure,
                  [](const product::DeleteProductResponse&) {});
}

Future<ProductEntity> ProductGrpcDatasource::getProduct(const QString& id) const {
  product::GetProductRequest request;
  request.set_id(utf8(id));
  return mappedCall(clients_->make<ProductServiceClient>().getProduct(request), &throwProductFailure,
                  [](const product::ProductResponse& answer) { return productFromMessage(answer.product()); });
}

// Only the search text and the page size are set; any other listing argument keeps its default.
Future<ProductListing> ProductGrpcDatasource::listProducts(const QString& search, int pageSize) const {
  return mappedCall(clients_->make<ProductServiceClient>().listProducts(
                      requests::listProducts({.search = search, .pageSize = pageSize})),
                  &throwProductFailure, &productListingFrom);
}

// The time is passed on as text, with no parsing here, so the caller must supply it in the form
// the server expects. The answer goes through the same conversion as a search, so both give a
// ProductListing.
Future<ProductListing> ProductGrpcDatasource::listProductsSync(const QString& lastUpdatedAt) const {
  product::GetProductsSyncRequest request;
  request.set_last_updated_at(utf8(lastUpdatedAt));
  return mappedCall(clients_->make<ProductServiceClient>().getProductsSync(request), &throwProductFailure,
                  &productListingFrom);
}

// ---------------------------------------------------------------- brands

Future<BrandEntity> BrandGrpcDatasource::createBrand(const QString& name,
                                                      const std::optional<QString>& imagePath) const {
  brand::CreateBrandRequest request;
  request.set_name(utf8(name));
  // A brand without a picture sends an empty path.
  request.set_image_path(utf8(imagePath.value_or(QString())));
  return mappedCall(clients_->make<BrandServiceClient>().createBrand(request), &throwBrandFailure,
                  [](const brand::BrandResponse& answer) { return brandFromMessage(answer.brand()); });
}

Future<QList<BrandEntity>> BrandGrpcDatasource::getBrandsSync(const QString& lastUpdatedAt) const {
  brand::GetBrandsSyncRequest request;
  request.set_last_updated_at(utf8(lastUpdatedAt));
  return mappedCall(clients_->make<BrandServiceClient>().getBrandsSync(request), &throwBrandFailure,
                  [](const brand::ListBrandsResponse& answer) {
                    // Brands keep the order of the answer, and an answer with none gives an empty
                    // list, not a failure.
                    QList<BrandEntity> brands;
                    brands.reserve(answer.brands_size());
                    for (const auto& item : answer.brands()) brands.append(brandFromMessage(item));
                    return brands;
                  });
}

// ---------------------------------------------------------------- categories

Future<QList<CategoryEntity>> CategoryGrpcDatasource::listCategories() {
  return mappedCall(clients_->make<CategoryServiceClient>().listCategories(requests::listCategories()),
                  &throwCategoryFailure, [](const category::ListCategoriesResponse& answer) {
                    // One entity per message, in the order received; nothing is sorted or nested
                    // here.
                    QList<CategoryEntity> categories;
                    categories.reserve(answer.categories_size());
                    for (const auto& item : answer.categories()) categories.append(categoryFromMessage(item));
                    return categories;
                  });
}

// fields.active is not sent on creation: a value of false there does not change the request.
Future<CategoryEntity> CategoryGrpcDatasource::createCategory(const CategoryFields& fields) {
  category::CreateCategoryRequest request;
  fillCategory(request, fields);
  return mappedCall(clients_->make<CategoryServiceClient>().createCategory(request), &throwCategoryFailure,
                  [](const category::CategoryResponse& answer) { return categoryFromMessage(answer.category()); });
}

// Sends the whole set of fields, not the differences. An unset description goes out as an empty
// text, not as "leave it as it is", so the caller passes the current values of whatever should
// stay.
Future<CategoryEntity> CategoryGrpcDatasource::updateCategory(const QString& id, const CategoryFields& fields) {
  category::UpdateCategoryRequest request;
  request.set_id(utf8(id));
  fillCategory(request, fields);
  request.set_active(fields.active);
  return mappedCall(clients_->make<CategoryServiceClient>().updateCategory(request), &throwCategoryFailure,
                  [](const category::CategoryResponse& answer) { return categoryFromMessage(answer.category()); });
}

// Only the id goes out. If the server refuses the deletion, the failed call reaches the caller
// through throwCategoryFailure.
Future<void> CategoryGrpcDatasource::deleteCategory(const QString& id) {
  category::DeleteCategoryRequest request;
  request.set_id(utf8(id));
  return mappedCall(clients_->make<CategoryServiceClient>().deleteCategory(request), &throwCategoryFailure,
                  [](const category::DeleteCategoryResponse&) {});
}

// ---------------------------------------------------------------- services

Future<ServiceListing> ServiceGrpcDatasource::listServices(const QString& search) const {
  // Unlike the product search, this takes no page size from the caller; the search text is the
  // only input.
  return mappedCall(clients_->make<ServiceCatalogServiceClient>().listServices(requests::listServices(search)),
                  &throwServiceFailure, &serviceListingFrom);
}

// Asks by a time given as text, as the product sync does, and shares its conversion with
// listServices.
Future<ServiceListing> ServiceGrpcDatasource::listServicesSync(const QString& lastUpdatedAt) const {
  servicecatalog::GetServicesSyncRequest request;
  request.set_last_updated_at(utf8(lastUpdatedAt));
  return mappedCall(clients_->make<ServiceCatalogServiceClient>().getServicesSync(request), &throwServiceFailure,
                  &serviceListingFrom);
}

// As with products, the result is the service as the server answered it, not a copy of fields.
Future<ServiceEntity> ServiceGrpcDatasource::createService(const ServiceFields& fields) const {
  return mappedCall(clients_->make<ServiceCatalogServiceClient>().createService(
                      requests::createService(serviceFormArgs(fields))),
                  &throwServiceFailure,
                  [](const servicecatalog::ServiceResponse& answer) { return serviceFromMessage(answer.service()); });
}

Future<ServiceEntity> ServiceGrpcDatasource::updateService(const QString& id, const ServiceFields& fields) const {
  // The id is a separate argument because the fields do not supply it here, whereas a product
  // brings its own. The active flag is taken out of fields and sent next to the form values.
  const auto request = requests::updateService({.id = id, .active = fields.active, .fields = serviceFormArgs(fields)});
  return mappedCall(clients_->make<ServiceCatalogServiceClient>().updateService(request), &throwServiceFailure,
                  [](const servicecatalog::ServiceResponse& answer) { return serviceFromMessage(answer.service()); });
}

// Completes without a value, so a caller that shows a list has to drop the service or load the
// list again itself.
Future<void> ServiceGrpcDatasource::deleteService(const QString& id) const {
  servicecatalog::DeleteServiceRequest request;
  request.set_id(utf8(id));
  return mappedCall(clients_->make<ServiceCatalogServiceClient>().deleteService(request), &throwServiceFailure,
                  [](const servicecatalog::DeleteServiceResponse&) {});
}

}  // namespace morvia
