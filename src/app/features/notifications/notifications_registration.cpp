#include "features/notifications/notifications_registration.h"

#include "core/providers/on_ui.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/widgets/window_title_bar.h"
#include "features/home/presentation/widgets/app_status_icon.h"
#include "features/notifications/presentation/pages/notification_groups_page.h"
#include "features/notifications/presentation/providers/desktop_notification_service.h"
#include "features/notifications/presentation/providers/notification_inbox_notifier.h"
#include "features/notifications/presentation/providers/notification_poller.h"
#include "features/notifications/presentation/providers/notification_providers.h"
#include "features/notifications/presentation/providers/push_notification_service.h"
#include "features/notifications/presentation/widgets/notification_shell_parts.h"
#include "features/sync/domain/org_background_services.h"
#include "features/sync_engine/data/schedule/background_sync_poller.h"
#include "features/sync_engine/data/schedule/connectivity_sync_trigger.h"
#include "features/sync_engine/data/schedule/sync_coordinator.h"
#include "features/sync_engine/data/stream/sync_watch_service.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"
#include "features/users/presentation/widgets/account_sheet.h"
#include "platform/future.h"
#include "platform/ready_future.h"

namespace morvia {

namespace {

// The title bar's parts: the home's status icon, the bell and the account sheet. They
// live in the scope, so it outlives every call through them. Each reads what it shows
// when the bar asks for it (once signed in), so it follows the session then.
std::shared_ptr<WindowBarParts> makeWindowBarParts(Scope& s) {
  Scope* owner = &s;
  return std::make_shared<WindowBarParts>(WindowBarParts{
      [owner](QWidget* parent) -> QWidget* { return new AppStatusIcon(*owner, parent); },
      [owner](QWidget* parent) -> QWidget* { return makeNotificationBell(*owner, parent); },
      [owner](QWidget* context) {
        // The sheet applies its choices itself; its closing only ends the overlay.
        runUnawaited(UserPreferencesSheet::show(*owner, context), context, QStringLiteral("hoja de preferencias"), {});
      },
  });
}

// Routes of notices and push messages go onto the root router.
std::shared_ptr<NotificationRouteOpener> makeRouteOpener(Scope& s) {
  std::weak_ptr<AppRouter> router = s.read(routerProvider);
  return std::make_shared<NotificationRouteOpener>(NotificationRouteOpener{
      [router](const QString& route) {
        if (auto r = router.lock()) r->push(route);
      },
      [router](const QString& route) {
        auto r = router.lock();
        return r && r->leadsTo(route);
      }});
}

// A change of the organisation's notices on the change stream reloads the inbox, which
// follows the session's organisation by itself.
std::shared_ptr<EntityEffects> makeInboxEffects(Scope& s) {
  std::weak_ptr<NotificationInboxNotifier> inbox = s.read(notificationInboxProvider);
  auto effects = std::make_shared<EntityEffects>();
  (*effects)[QStringLiteral("notifications")] = [inbox](const QString&) -> Future<bool> {
    auto notifier = inbox.lock();
    if (!notifier) return readyFuture(false);
    return notifier->refresh().then([] { return true; });
  };
  return effects;
}

// The root view starts and stops these with the session's organisation, in this order:
// the sync engine's four, then the inbox poller and the desktop and push services.
std::shared_ptr<OrgBackgroundServices> makeOrgBackgroundServices(Scope& s) {
  return std::make_shared<OrgBackgroundServices>(OrgBackgroundServices{
      s.read(syncCoordinatorProvider), s.read(syncWatchServiceProvider), s.read(backgroundSyncPollerProvider),
      s.read(connectivitySyncTriggerProvider), s.read(notificationPollerProvider),
      s.read(desktopNotificationServiceProvider), s.read(pushNotificationServiceProvider)});
}

}  // namespace

void registerNotificationsFeature(Scope& scope, PageRegistry& pages) {
  scope.overrideFactory(windowBarPartsProvider, Provider<WindowBarParts>::Factory(makeWindowBarParts));
  scope.overrideFactory(notificationRouteOpenerProvider, Provider<NotificationRouteOpener>::Factory(makeRouteOpener));
  scope.overrideFactory(entityEffectsProvider, Provider<EntityEffects>::Factory(makeInboxEffects));
  scope.overrideFactory(orgBackgroundServicesProvider,
                        Provider<OrgBackgroundServices>::Factory(makeOrgBackgroundServices));
  pages.add(QStringLiteral("NotificationGroupsPage"),
            [](Scope& s, const RouteMatch&) { return new NotificationGroupsPage(s, *s.read(routerProvider)); });
}

}  // namespace morvia
