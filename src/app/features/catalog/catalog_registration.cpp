#include "features/catalog/catalog_registration.h"

#include "core/providers/scope.h"
#include "domain/lookup_sources.h"
#include "features/catalog/data/cached_product_images.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/product_lookups.h"

namespace morvia {

void registerCatalogFeature(Scope& scope, PageRegistry&) {
  scope.overrideFactory(productPickerSourceProvider, Provider<ProductPickerSource>::Factory([](Scope& s) {
                          return std::shared_ptr<ProductPickerSource>(s.read(catalogProductPickerProvider));
                        }));
  scope.overrideFactory(productImageSourceProvider, Provider<ProductImageSource>::Factory([](Scope& s) {
                          return std::shared_ptr<ProductImageSource>(s.read(catalogProductImagesProvider));
                        }));
}

}  // namespace morvia
