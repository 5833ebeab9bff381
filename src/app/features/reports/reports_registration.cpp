/*
 * Registers a builder for the "SalesPage" key; the router is read when a page is built, not at
 * registration.
 */
#include "features/reports/reports_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/reports/presentation/pages/sales_page.h"

namespace morvia {

void registerReportsFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("SalesPage"),
            [](Scope& s, const RouteMatch&) { return new SalesPage(s, *s.read(routerProvider)); });
}

}  // namespace morvia
