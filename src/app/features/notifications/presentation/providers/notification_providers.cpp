/*
 * Builds the notification objects from what the scope provides and ties their lifetimes together.
 * The poller and the push service reach the inbox, and the push service the route opener, through
 * weak pointers, so their callbacks do nothing once the target is gone. The poller, the push
 * service and the desktop service each register a dispose hook that stops them. The hooks are weak
 * as well, so they do not keep a service alive.
 */
#include "features/notifications/presentation/providers/notification_providers.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/on_ui.h"
#include "core/providers/platform_providers.h"
#include "core/session/api_clients.h"
#include "core/session/session_provider.h"
#include "features/notifications/data/notification_grpc_datasource.h"
#include "features/users/data/user_grpc_datasource.h"
#include "features/users/presentation/providers/user_providers.h"
#include "features/notifications/presentation/providers/desktop_notification_service.h"
#include "features/notifications/presentation/providers/notification_groups_notifier.h"
#include "features/notifications/presentation/providers/notification_inbox_notifier.h"
#include "features/notifications/presentation/providers/notification_poller.h"
#include "features/notifications/presentation/providers/push_notification_service.h"
#include "platform/future.h"
#include "platform/local_notifications_service.h"
#include "platform/push_services.h"

namespace morvia {

namespace {
// Debug prints of the push layer go to the application log under this tag.
const QString kPushLogTag = QStringLiteral("print");
}  // namespace

const Provider<NotificationRouteOpener> notificationRouteOpenerProvider{[](Scope&) { return std::make_shared<NotificationRouteOpener>(); },
                                                        "notificationRouteOpenerProvider"};

const Provider<NotificationGrpcDatasource> notificationGrpcDatasourceProvider{
    [](Scope& s) {
      return std::make_shared<NotificationGrpcDatasource>(s.read(apiClientsProvider), s.read(clockProvider));
    },
    "notificationGrpcDatasourceProvider"};

// The constructor already calls build(), so creating the inbox sends the first list when the
// session has an organisation. The poller and the push service read this provider too and can be
// what creates it.
const Provider<NotificationInboxNotifier> notificationInboxProvider{
    [](Scope& s) {
      return std::make_shared<NotificationInboxNotifier>(s.read(sessionProvider), s.read(notificationGrpcDatasourceProvider),
                                                         s.read(clockProvider));
    },
    "notificationInboxProvider"};

const Provider<NotificationPoller> notificationPollerProvider{
    [](Scope& s) {
      // A strong pointer here would let the poller keep the inbox alive. If the inbox is gone, the
      // tick gets a finished future, which clears the poller's busy flag as a real refresh would.
      std::weak_ptr<NotificationInboxNotifier> inbox = s.read(notificationInboxProvider);
      auto poller = std::make_shared<NotificationPoller>(
          [inbox]() -> Future<void> {
            if (auto i = inbox.lock()) return i->refresh();
            return readyFuture();
          },
          s.read(clockProvider), s.read(appLifecycleProvider));
      std::weak_ptr<NotificationPoller> weak = poller;
      // Stops the timer at disposal even if someone else still holds the poller, when its
      // destructor would not run yet.
      s.onDispose([weak] {
        if (auto p = weak.lock()) p->stop();
      });
      return poller;
    },
    "notificationPollerProvider"};

const Provider<PushNotificationService> pushNotificationServiceProvider{
    [](Scope& s) {
      auto registry = s.read(platformRegistryProvider);
      std::weak_ptr<NotificationInboxNotifier> inbox = s.read(notificationInboxProvider);
      // Held strongly, unlike the inbox: stop() sends the unregister call, possibly while the
      // scope is being disposed of, and the token functions must still have their data source
      // then.
      std::shared_ptr<const NotificationGrpcDatasource> datasource = s.read(notificationGrpcDatasourceProvider);
      std::weak_ptr<NotificationRouteOpener> opener = s.read(notificationRouteOpenerProvider);
      PushNotificationDeps deps;
      deps.registerToken = [datasource](const QString& token) { return datasource->registerPushToken(token); };
      deps.unregisterToken = [datasource](const QString& token) { return datasource->unregisterPushToken(token); };
      deps.refreshInbox = [inbox] {
        // refresh() passes no failure on (the inbox keeps what it shows); the log has a net.
        if (auto i = inbox.lock()) runUnawaited(i->refresh(), i.get(), QStringLiteral("[Push] no se pudo actualizar la bandeja"), {});
      };
      // The opener and its function are looked up on each call, so the window layer may bind them
      // after this service is created.
      deps.openRoute = [opener](const QString& route) {
        if (auto o = opener.lock(); o && o->open) o->open(route);
      };
      deps.log = [](const QString& line) { AppLogger::info(kPushLogTag, line); };
      deps.logError = [](const QString& line, const QString& detail) { AppLogger::error(kPushLogTag, line, detail); };
      // The service checks both platform pointers for null when it starts, and reports push
      // messaging as unavailable in the log if one is missing.
      auto service = std::make_shared<PushNotificationService>(
          registry->get<platform::PushCoreService>(QString::fromLatin1(platform::service::pushCore)),
          registry->get<platform::PushMessagingService>(QString::fromLatin1(platform::service::pushMessaging)),
          std::move(deps));
      std::weak_ptr<PushNotificationService> weak = service;
      // For this service stopping is more than a flag: if a token is held and the platform is
      // available, it also starts removing that token from the server and the device.
      s.onDispose([weak] {
        if (auto p = weak.lock()) p->stop();
      });
      return service;
    },
    "pushNotificationServiceProvider"};

const Provider<DesktopNotificationService> desktopNotificationServiceProvider{
    [](Scope& s) {
      auto service = std::make_shared<DesktopNotificationService>(
          platformService<platform::LocalNotificationsService>(s, platform::service::localNotifications));
      std::weak_ptr<DesktopNotificationService> weak = service;
      // Here stopping only clears the started flag.
      s.onDispose([weak] {
        if (auto d = weak.lock()) d->stop();
      });
      return service;
    },
    "desktopNotificationServiceProvider"};

const Provider<NotificationGroupsNotifier> notificationGroupsProvider{
    [](Scope& s) {
      // Creating the notifier calls nothing on the server; its state stays at loading until
      // someone runs load().
      return std::make_shared<NotificationGroupsNotifier>(s.read(notificationGrpcDatasourceProvider),
                                                          s.read(userGrpcDatasourceProvider));
    },
    "notificationGroupsProvider"};

}  // namespace morvia
