/*
 * Registers a factory for each of the two commitments pages under the name its route uses. A
 * factory runs with the scope it is given, reads the router from that scope and ignores the route
 * match.
 */
#include "features/commitments/commitments_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/commitments/presentation/pages/commitments_calendar_page.h"
#include "features/commitments/presentation/pages/commitments_payables_page.h"

namespace morvia {

void registerCommitmentsFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("CommitmentsCalendarPage"),
            [](Scope& s, const RouteMatch&) { return new CommitmentsCalendarPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("CommitmentsPayablesPage"),
            [](Scope& s, const RouteMatch&) { return new CommitmentsPayablesPage(s, *s.read(routerProvider)); });
}

}  // namespace morvia
