/*
 * Defines the notification interface's destructor out of line, so its code is compiled into the
 * platform library.
 */
#include "platform/local_notifications_service.h"

namespace morvia::platform {
LocalNotificationsService::~LocalNotificationsService() = default;
}
