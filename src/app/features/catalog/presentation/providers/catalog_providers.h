#pragma once
// How the catalogue is reached: its server clients, repositories, use cases and state
// containers, the media service and image cache, and the answers it gives the rest of
// the program (one product by id, the product picker's products, product pictures).
#include "core/providers/scope.h"
#include "features/catalog/domain/catalog_repositories.h"
#include "platform/future.h"

#include <QtCore/QString>

#include <functional>

namespace morvia {

class ProductGrpcDatasource;
class BrandGrpcDatasource;
class CategoryGrpcDatasource;
class ServiceGrpcDatasource;
class CatalogNotifier;
class ProductFormNotifier;
class CategoriesNotifier;
class CategoryFormNotifier;
class ServiceListNotifier;
class ServiceFormNotifier;
class ProductByIdNotifier;
class ProductsForPickerNotifier;
class CatalogProductPicker;
class MediaStorageService;
class ImageDiskCache;
class CachedProductImages;

// ---- server clients (a fresh stub per call on the main channel)
extern const Provider<ProductGrpcDatasource> productGrpcDatasourceProvider;
extern const Provider<BrandGrpcDatasource> brandGrpcDatasourceProvider;
extern const Provider<CategoryGrpcDatasource> categoryGrpcDatasourceProvider;
extern const Provider<ServiceGrpcDatasource> serviceGrpcDatasourceProvider;

// ---- repositories over the clients and the one local database
extern const Provider<ProductRepository> productRepositoryProvider;
extern const Provider<BrandRepository> brandRepositoryProvider;
extern const Provider<CategoryRepository> categoryRepositoryProvider;
extern const Provider<ServiceRepository> serviceRepositoryProvider;

// ---- use cases
extern const Provider<ListProducts> listProductsProvider;
extern const Provider<CreateProduct> createProductUseCaseProvider;
extern const Provider<UpdateProduct> updateProductUseCaseProvider;
extern const Provider<DeleteProduct> deleteProductUseCaseProvider;
extern const Provider<CreateBrand> createBrandUseCaseProvider;
extern const Provider<SearchBrands> searchBrandsUseCaseProvider;
// Whether an active brand of an organisation has exactly a name (folded and trimmed).
using BrandExists = std::function<Future<bool>(const QString& orgId, const QString& name)>;
extern const Provider<BrandExists> brandExistsUseCaseProvider;
extern const Provider<ListCategories> listCategoriesProvider;
extern const Provider<ListServices> listServicesUseCaseProvider;

// ---- state containers. The lists live as long as the process; a form's notifier is
// invalidated by its dialog when it closes, so each opening starts idle.
extern const Provider<CatalogNotifier> catalogNotifierProvider;
extern const Provider<ProductFormNotifier> productFormNotifierProvider;
extern const Provider<CategoriesNotifier> categoriesNotifierProvider;
extern const Provider<CategoryFormNotifier> categoryFormNotifierProvider;
extern const Provider<ServiceListNotifier> serviceListNotifierProvider;
extern const Provider<ServiceFormNotifier> serviceFormNotifierProvider;

// ---- answers to other features. A family member loads when first read; its reader
// invalidates it when done with it.
extern const FamilyProvider<ProductByIdNotifier, QString> productByIdProvider;
extern const FamilyProvider<ProductsForPickerNotifier, QString, QString> productsForPickerProvider;
extern const Provider<CatalogProductPicker> catalogProductPickerProvider;

// ---- images
extern const Provider<MediaStorageService> mediaStorageServiceProvider;
// The one disk cache of network images ("product_images_cache" in the temporary folder).
extern const Provider<ImageDiskCache> productImageCacheManagerProvider;
extern const Provider<CachedProductImages> catalogProductImagesProvider;

}  // namespace morvia
