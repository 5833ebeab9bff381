/*
 * Binds the page name used by the promotions route to a factory that builds a new PromotionsPage
 * with the router read from the scope.
 */
#include "features/promotions/promotions_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/promotions/presentation/pages/promotions_page.h"

namespace morvia {

void registerPromotionsFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("PromotionsPage"),
            [](Scope& s, const RouteMatch&) { return new PromotionsPage(s, *s.read(routerProvider)); });
}

}  // namespace morvia
