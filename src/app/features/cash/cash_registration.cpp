/*
 * Ties the three page names that cashFeatureMap gives its routes to factories, which build a page
 * from the scope and a callback for leaving it. A name changed here has to change there too.
 */
#include "features/cash/cash_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/cash/presentation/pages/cash_close_page.h"
#include "features/cash/presentation/pages/cash_history_page.h"
#include "features/cash/presentation/pages/cash_open_page.h"

namespace morvia {

namespace {

// Back to where a cash screen was opened from (the selling screen when nothing is below).
std::function<void()> leaveCashPage(Scope& scope) {
  // Held weakly, so a page that keeps the callback does not keep the router alive; once the router
  // is gone, leaving does nothing.
  std::weak_ptr<AppRouter> router = scope.read(routerProvider);
  return [router] {
    auto r = router.lock();
    if (!r) return;
    if (r->canPop()) r->pop();
    else r->go(QStringLiteral("/pos"));
  };
}

}  // namespace

void registerCashFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("CashOpenPage"),
            [](Scope& s, const RouteMatch&) { return new CashOpenPage(s, leaveCashPage(s)); });
  pages.add(QStringLiteral("CashClosePage"),
            [](Scope& s, const RouteMatch&) { return new CashClosePage(s, leaveCashPage(s)); });
  pages.add(QStringLiteral("CashHistoryPage"),
            [](Scope& s, const RouteMatch&) { return new CashHistoryPage(s, leaveCashPage(s)); });
}

}  // namespace morvia
