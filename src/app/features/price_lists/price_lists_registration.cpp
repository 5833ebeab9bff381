/*
 * Ties the page names used by the feature's route map to factories that construct the pages, each
 * with the scope and the router.
 */
#include "features/price_lists/price_lists_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/price_lists/presentation/pages/price_list_editor_page.h"
#include "features/price_lists/presentation/pages/price_lists_page.h"

namespace morvia {

void registerPriceListsFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("PriceListsPage"),
            [](Scope& s, const RouteMatch&) { return new PriceListsPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("PriceListEditorPage.new"), [](Scope& s, const RouteMatch&) {
    // This route has no ":id" segment, so the editor is given an empty id instead of a parameter.
    return new PriceListEditorPage(s, *s.read(routerProvider), QString());
  });
  // The parameter name must equal the one in the route's path, "/catalog/prices/:id".
  pages.add(QStringLiteral("PriceListEditorPage"), [](Scope& s, const RouteMatch& m) {
    return new PriceListEditorPage(s, *s.read(routerProvider), m.param(QStringLiteral("id")));
  });
}

}  // namespace morvia
