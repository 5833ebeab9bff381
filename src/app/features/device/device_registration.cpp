/*
 * Registers the factory of the set-up page under the page name that deviceFeatureMap() gives to
 * its route.
 */
#include "features/device/device_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/device/presentation/pages/device_setup_page.h"

namespace morvia {

void registerDeviceFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("DeviceSetupPage"), [](Scope& scope, const RouteMatch&) {
    // Held weakly so the page does not keep the router alive; navigating does nothing once it is
    // gone.
    std::weak_ptr<AppRouter> router = scope.read(routerProvider);
    return new DeviceSetupPage(scope, [router](const QString& location) {
      if (auto r = router.lock()) r->go(location);
    });
  });
}

}  // namespace morvia
