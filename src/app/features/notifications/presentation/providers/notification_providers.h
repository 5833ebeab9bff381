#pragma once
// The providers of the notifications feature.
#include "core/providers/core_providers.h"
#include "core/providers/scope.h"
#include "features/sync/domain/app_lifecycle.h"

#include <functional>

namespace morvia {

class DesktopNotificationService;
class NotificationGrpcDatasource;
class NotificationGroupsNotifier;
class NotificationInboxNotifier;
class NotificationPoller;
class PushNotificationService;

// Pushes an application route (a notice's or a push message's) on the root navigator;
// bound by the window layer to the root router. Unbound, the route is dropped.
struct NotificationRouteOpener {
  std::function<void(const QString& route)> open;
  // Whether the route would be shown as asked, not redirected elsewhere because the
  // user's role may not open it; unbound, every route is.
  std::function<bool(const QString& route)> leadsTo;
};
extern const Provider<NotificationRouteOpener> notificationRouteOpenerProvider;

extern const Provider<NotificationGrpcDatasource> notificationGrpcDatasourceProvider;
// The inbox of the session's organisation; lives as long as the scope.
extern const Provider<NotificationInboxNotifier> notificationInboxProvider;
extern const Provider<NotificationPoller> notificationPollerProvider;
// Disposing either service's provider stops it.
extern const Provider<PushNotificationService> pushNotificationServiceProvider;
extern const Provider<DesktopNotificationService> desktopNotificationServiceProvider;
// The groups page's state; the page loads it each time it opens and again when the
// session changes while it is shown.
extern const Provider<NotificationGroupsNotifier> notificationGroupsProvider;

}  // namespace morvia
