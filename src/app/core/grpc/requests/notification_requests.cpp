/*
 * Builds two self-contained messages: a fixed query for notices, and a registration in which only
 * the token, as UTF-8 text, comes from the caller.
 */
#include "core/grpc/requests/notification_requests.h"

namespace morvia::requests {

notification::ListNotificationsRequest listNotifications() {
  notification::ListNotificationsRequest r;
  r.set_only_unresolved(true);
  r.set_limit(50);
  return r;
}

notification::RegisterPushTokenRequest registerPushToken(const QString& token) {
  notification::RegisterPushTokenRequest r;
  r.set_token(token.toStdString());
  r.set_platform("macos");
  return r;
}

}  // namespace morvia::requests
