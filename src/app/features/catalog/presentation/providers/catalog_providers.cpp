/*
 * Defines how the catalogue's objects are built from one another: datasources from the API
 * clients, repositories from the datasources, use cases from the repositories, and notifiers from
 * the use cases or repositories. Each definition is a lambda that reads its dependencies from the
 * scope it is given, plus a name equal to the variable's. Reading a notifier therefore pulls in
 * the chain beneath it, down to the API clients. The media service and the image cache form a
 * separate chain that starts from the settings and the clock.
 */
#include "features/catalog/presentation/providers/catalog_providers.h"

#include "core/providers/core_providers.h"
#include "core/session/api_clients.h"
#include "core/session/session_provider.h"
#include "database/database_providers.h"
#include "features/catalog/data/cached_product_images.h"
#include "features/catalog/data/catalog_grpc_datasources.h"
#include "features/catalog/data/catalog_repositories_impl.h"
#include "features/catalog/data/image_disk_cache.h"
#include "features/catalog/data/media_storage.h"
#include "features/catalog/presentation/providers/catalog_notifier.h"
#include "features/catalog/presentation/providers/category_notifiers.h"
#include "features/catalog/presentation/providers/product_lookups.h"
#include "features/catalog/presentation/providers/service_notifiers.h"
#include "platform/app_settings.h"

#include <QtCore/QDir>

namespace morvia {

namespace {
// Builds a T whose constructor takes just one dependency. The caller names T and Dep is deduced
// from the provider, so over<ListProducts>(scope, productRepositoryProvider) makes a ListProducts
// from the shared ProductRepository. Types that need more than one argument are built by hand
// below.
template <class T, class Dep>
std::shared_ptr<T> over(Scope& scope, const Provider<Dep>& dependency) {
  return std::make_shared<T>(scope.read(dependency));
}
}  // namespace

// These constants can be used from other source files only because the included header declares
// them extern first; a const at namespace scope would otherwise be local to this one.
const Provider<ProductGrpcDatasource> productGrpcDatasourceProvider{
    [](Scope& scope) { return over<ProductGrpcDatasource>(scope, apiClientsProvider); },
    "productGrpcDatasourceProvider"};
const Provider<BrandGrpcDatasource> brandGrpcDatasourceProvider{
    [](Scope& scope) { return over<BrandGrpcDatasource>(scope, apiClientsProvider); }, "brandGrpcDatasourceProvider"};
const Provider<CategoryGrpcDatasource> categoryGrpcDatasourceProvider{
    [](Scope& scope) { return over<CategoryGrpcDatasource>(scope, apiClientsProvider); },
    "categoryGrpcDatasourceProvider"};
const Provider<ServiceGrpcDatasource> serviceGrpcDatasourceProvider{
    [](Scope& scope) { return over<ServiceGrpcDatasource>(scope, apiClientsProvider); },
    "serviceGrpcDatasourceProvider"};

// The trailing return type converts the pointer to the implementation into one to the interface,
// so whoever reads this provider depends on ProductRepository alone. The brand and service
// repositories follow the same pattern: the datasource first, then the local database.
const Provider<ProductRepository> productRepositoryProvider{
    [](Scope& scope) -> std::shared_ptr<ProductRepository> {
      return std::make_shared<ProductRepositoryImpl>(scope.read(productGrpcDatasourceProvider),
                                                     scope.read(db::appDatabaseProvider));
    },
    "productRepositoryProvider"};
const Provider<BrandRepository> brandRepositoryProvider{
    [](Scope& scope) -> std::shared_ptr<BrandRepository> {
      return std::make_shared<BrandRepositoryImpl>(scope.read(brandGrpcDatasourceProvider),
                                                   scope.read(db::appDatabaseProvider));
    },
    "brandRepositoryProvider"};
// No wrapper is built here: the datasource itself converts to CategoryRepository and is handed out
// as such. Unlike the other three repositories, this one is given no local database.
const Provider<CategoryRepository> categoryRepositoryProvider{
    [](Scope& scope) -> std::shared_ptr<CategoryRepository> { return scope.read(categoryGrpcDatasourceProvider); },
    "categoryRepositoryProvider"};
const Provider<ServiceRepository> serviceRepositoryProvider{
    [](Scope& scope) -> std::shared_ptr<ServiceRepository> {
      return std::make_shared<ServiceRepositoryImpl>(scope.read(serviceGrpcDatasourceProvider),
                                                     scope.read(db::appDatabaseProvider));
    },
    "serviceRepositoryProvider"};

// The four product use cases share productRepositoryProvider, so a change to what it builds
// affects listing and writing together.
const Provider<ListProducts> listProductsProvider{
    [](Scope& scope) { return over<ListProducts>(scope, productRepositoryProvider); }, "listProductsProvider"};
const Provider<CreateProduct> createProductUseCaseProvider{
    [](Scope& scope) { return over<CreateProduct>(scope, productRepositoryProvider); }, "createProductUseCaseProvider"};
const Provider<UpdateProduct> updateProductUseCaseProvider{
    [](Scope& scope) { return over<UpdateProduct>(scope, productRepositoryProvider); }, "updateProductUseCaseProvider"};
const Provider<DeleteProduct> deleteProductUseCaseProvider{
    [](Scope& scope) { return over<DeleteProduct>(scope, productRepositoryProvider); }, "deleteProductUseCaseProvider"};
const Provider<CreateBrand> createBrandUseCaseProvider{
    [](Scope& scope) { return over<CreateBrand>(scope, brandRepositoryProvider); }, "createBrandUseCaseProvider"};
const Provider<SearchBrands> searchBrandsUseCaseProvider{
    [](Scope& scope) { return over<SearchBrands>(scope, brandRepositoryProvider); }, "searchBrandsUseCaseProvider"};
// BrandExists is a function type, so reading this provider gives a shared pointer to a callable,
// which must be dereferenced before the call. It has the same type as the ExistsByName argument of
// BrandPickerSearch.
const Provider<BrandExists> brandExistsUseCaseProvider{
    [](Scope& scope) {
      // The lambda captures the repository pointer, not the scope: the repository stays alive as
      // long as a copy of the function does, and no reference to the scope outlives this call.
      std::shared_ptr<BrandRepository> brands = scope.read(brandRepositoryProvider);
      return std::make_shared<BrandExists>(
          [brands](const QString& orgId, const QString& name) { return brands->existsByName(orgId, name); });
    },
    "brandExistsUseCaseProvider"};
const Provider<ListCategories> listCategoriesProvider{
    [](Scope& scope) { return over<ListCategories>(scope, categoryRepositoryProvider); }, "listCategoriesProvider"};
const Provider<ListServices> listServicesUseCaseProvider{
    [](Scope& scope) { return over<ListServices>(scope, serviceRepositoryProvider); }, "listServicesUseCaseProvider"};

const Provider<CatalogNotifier> catalogNotifierProvider{
    [](Scope& scope) { return over<CatalogNotifier>(scope, listProductsProvider); }, "catalogNotifierProvider"};
const Provider<CategoriesNotifier> categoriesNotifierProvider{
    [](Scope& scope) { return over<CategoriesNotifier>(scope, listCategoriesProvider); }, "categoriesNotifierProvider"};
// The form takes the repository instead of a use case, because it creates, updates and deletes
// through the same object.
const Provider<CategoryFormNotifier> categoryFormNotifierProvider{
    [](Scope& scope) { return over<CategoryFormNotifier>(scope, categoryRepositoryProvider); },
    "categoryFormNotifierProvider"};
const Provider<ServiceListNotifier> serviceListNotifierProvider{
    [](Scope& scope) { return over<ServiceListNotifier>(scope, listServicesUseCaseProvider); },
    "serviceListNotifierProvider"};
const Provider<ServiceFormNotifier> serviceFormNotifierProvider{
    [](Scope& scope) { return over<ServiceFormNotifier>(scope, serviceRepositoryProvider); },
    "serviceFormNotifierProvider"};

// The key is the product id alone; the organisation is not part of it, and the notifier is given
// what sessionProvider holds instead.
const FamilyProvider<ProductByIdNotifier, QString> productByIdProvider{
    [](Scope& scope, const QString& id) {
      return std::make_shared<ProductByIdNotifier>(scope.read(productRepositoryProvider), scope.read(sessionProvider),
                                                   id);
    },
    "productByIdProvider"};
// Here the organisation is part of the key, so the same search text in two organisations names two
// different members.
const FamilyProvider<ProductsForPickerNotifier, QString, QString> productsForPickerProvider{
    [](Scope& scope, const QString& orgId, const QString& search) {
      return std::make_shared<ProductsForPickerNotifier>(scope.read(listProductsProvider), orgId, search);
    },
    "productsForPickerProvider"};
const Provider<CatalogProductPicker> catalogProductPickerProvider{
    [](Scope& scope) { return over<CatalogProductPicker>(scope, listProductsProvider); },
    "catalogProductPickerProvider"};

// The base address is looked up when the service is built, not when this constant is initialised.
const Provider<MediaStorageService> mediaStorageServiceProvider{
    [](Scope& scope) {
      return std::make_shared<MediaStorageService>(AppSettings::value(Setting::MediaBaseUrl), scope.read(clockProvider));
    },
    "mediaStorageServiceProvider"};
// Uses the default cache settings. The system may empty its temporary folder, so a picture stored
// there cannot be counted on to last.
const Provider<ImageDiskCache> productImageCacheManagerProvider{
    [](Scope& scope) {
      return std::make_shared<ImageDiskCache>(ImageCacheSettings{}, QDir::tempPath(), scope.read(clockProvider));
    },
    "productImageCacheManagerProvider"};
// Both parts come from the providers above, so the pictures go through the shared media service
// and disk cache instead of private ones.
const Provider<CachedProductImages> catalogProductImagesProvider{
    [](Scope& scope) {
      return std::make_shared<CachedProductImages>(scope.read(mediaStorageServiceProvider),
                                                   scope.read(productImageCacheManagerProvider));
    },
    "catalogProductImagesProvider"};

}  // namespace morvia
