#pragma once
// Requests of the notification calls whose values are fixed.
#include "proto/notification.pb.h"

#include <QtCore/QString>

namespace morvia::requests {

// The inbox: unresolved notices only, at most 50.
notification::ListNotificationsRequest listNotifications();
// The push token, always for the platform "macos" (the server knows no other word).
notification::RegisterPushTokenRequest registerPushToken(const QString& token);

}  // namespace morvia::requests
