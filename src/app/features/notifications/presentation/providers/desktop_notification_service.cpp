/*
 * Tracks a started flag that start sets, ignoring the organisation it is given, and that stop and
 * the destructor clear; repeating either call changes nothing more.
 */
#include "features/notifications/presentation/providers/desktop_notification_service.h"

#include "platform/local_notifications_service.h"

namespace morvia {

DesktopNotificationService::DesktopNotificationService(platform::LocalNotificationsService* desktop)
    : desktop_(desktop) {}

DesktopNotificationService::~DesktopNotificationService() { stop(); }

void DesktopNotificationService::start(const QString&) { started_ = true; }

void DesktopNotificationService::stop() { started_ = false; }

}  // namespace morvia
