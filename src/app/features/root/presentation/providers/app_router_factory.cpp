/*
 * Builds the router around a closure that takes a fresh snapshot of session, enrolment, tools and
 * permissions each time the router calls it. The closure shares ownership of the notifiers, so
 * they live as long as it does. Change signals carry no data to the router: they call refresh().
 */
#include "features/root/presentation/providers/app_router_factory.h"

#include "core/permissions/route_permissions.h"
#include "features/home/presentation/providers/dev_tools_unlocked_provider.h"

namespace morvia {

std::shared_ptr<AppRouter> makeAppRouter(Scope& scope) {
  auto session = scope.read(sessionProvider);
  auto device = scope.read(deviceInfoProvider);
  auto permissions = scope.read(modulePermissionsProvider);
  auto devTools = scope.read(devToolsUnlockedProvider);
  auto inputs = [session, device, permissions, devTools]() {
    RedirectInputs in;
    in.sessionLoading = session->state().isLoading();
    in.deviceLoading = device->state().isLoading();
    // Two tests, because a loaded state can hold an empty optional: signed out gives
    // sessionLoading false and signedIn false.
    in.signedIn = session->state().hasValue() && session->state().value().has_value();
    in.enrolled = device->state().hasValue() && device->state().value().has_value();
    in.devToolsUnlocked = devTools->isUnlocked();
    // Reads the permissions when called, not when the snapshot is taken.
    in.permissionRedirect = [permissions](const QString& pattern, const QString& location) {
      return permissionRedirect(permissions->state(), pattern, location);
    };
    return in;
  };
  auto router = std::make_shared<AppRouter>(inputs);
  // Every change of the session, the enrolment or the tools' unlock re-runs the redirect.
  QObject::connect(session.get(), &NotifierBase::changed, router.get(), [r = router.get()] { r->refresh(); });
  QObject::connect(device.get(), &NotifierBase::changed, router.get(), [r = router.get()] { r->refresh(); });
  // Tools locked again (a change of user) close the tool page on screen.
  QObject::connect(devTools.get(), &NotifierBase::changed, router.get(), [r = router.get()] { r->refresh(); });
  return router;
}

}  // namespace morvia
