/*
 * Registers one factory per stock page, each run with a scope and a route match to build the page
 * with the router read from that scope.
 */
#include "features/stock/stock_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/stock/presentation/pages/stock_count_page.h"
#include "features/stock/presentation/pages/stock_counts_page.h"
#include "features/stock/presentation/pages/stock_movements_page.h"
#include "features/stock/presentation/pages/stock_page.h"

namespace morvia {

void registerStockFeature(Scope&, PageRegistry& pages) {
  // The scope comes from the factory's argument; the one passed to registerStockFeature is not
  // used.
  pages.add(QStringLiteral("StockPage"), [](Scope& s, const RouteMatch& m) {
    return new StockPage(s, *s.read(routerProvider), m.queryParam(QStringLiteral("filter")));
  });
  pages.add(QStringLiteral("StockMovementsPage"),
            [](Scope& s, const RouteMatch&) { return new StockMovementsPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("StockCountsPage"),
            [](Scope& s, const RouteMatch&) { return new StockCountsPage(s, *s.read(routerProvider)); });
  // "countId" has to match the parameter's name in the route's path.
  pages.add(QStringLiteral("StockCountPage"), [](Scope& s, const RouteMatch& m) {
    return new StockCountPage(s, *s.read(routerProvider), m.param(QStringLiteral("countId")));
  });
}

}  // namespace morvia
