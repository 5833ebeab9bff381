/*
 * Registers the builders of the sign-in and terminal set-up pages, each run with the scope it is
 * handed. The set-up page also gets a function for moving to another route.
 */
#include "features/auth/presentation/pages/auth_pages.h"

#include "core/router/view/page_registry.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/device/presentation/pages/device_setup_page.h"
#include "features/root/presentation/providers/router_provider.h"

namespace morvia {

void registerAuthPages(PageRegistry& registry) {
  registry.add(QStringLiteral("LoginPage"), [](Scope& scope, const RouteMatch&) { return new LoginPage(scope); });
  registry.add(QStringLiteral("DeviceSetupPage"), [](Scope& scope, const RouteMatch&) {
    // Held weakly, so the page does not keep the router alive; once the router is gone, a request
    // to move does nothing.
    std::weak_ptr<AppRouter> router = scope.read(routerProvider);
    return new DeviceSetupPage(scope, [router](const QString& location) {
      if (auto r = router.lock()) r->go(location);
    });
  });
}

}  // namespace morvia
