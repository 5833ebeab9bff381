#include "features/catalog/catalog_registration.h"

#include "core/providers/scope.h"
#include "core/router/app_router.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "domain/lookup_sources.h"
#include "features/catalog/data/cached_product_images.h"
#include "features/catalog/presentation/pages/catalog_page.h"
#include "features/catalog/presentation/pages/categories_page.h"
#include "features/catalog/presentation/pages/services_page.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/product_lookups.h"

namespace morvia {

void registerCatalogFeature(Scope& scope, PageRegistry& pages) {
  scope.overrideFactory(productPickerSourceProvider, Provider<ProductPickerSource>::Factory([](Scope& s) {
                          return std::shared_ptr<ProductPickerSource>(s.read(catalogProductPickerProvider));
                        }));
  scope.overrideFactory(productImageSourceProvider, Provider<ProductImageSource>::Factory([](Scope& s) {
                          return std::shared_ptr<ProductImageSource>(s.read(catalogProductImagesProvider));
                        }));
  pages.add(QStringLiteral("CatalogPage"),
            [](Scope& s, const RouteMatch&) { return new CatalogPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("ServicesPage"),
            [](Scope& s, const RouteMatch&) { return new ServicesPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("ServiceFormPage"), [](Scope& s, const RouteMatch&) {
    auto* form = new ServiceFormPage(s, std::nullopt);
    AppRouter* router = s.read(routerProvider).get();
    QObject::connect(form, &ServiceFormPage::closeRequested, form, [router] { router->pop(); });
    return form;
  });
  pages.add(QStringLiteral("CategoriesPage"),
            [](Scope& s, const RouteMatch&) { return new CategoriesPage(s, s.read(routerProvider).get()); });
}

}  // namespace morvia
