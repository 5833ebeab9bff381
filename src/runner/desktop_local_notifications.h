#pragma once
#include "platform/future.h"
#include "platform/local_notifications_service.h"

#include <QtDBus/QDBusConnection>

#include <chrono>
#include <optional>

namespace morvia::runner {

// Desktop notifications through the freedesktop notification server
// (org.freedesktop.Notifications on the session bus).
class DesktopLocalNotifications : public platform::LocalNotificationsService {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDefaultLimit{5000};

  // Without a connection the session bus is used, reached at the first notification.
  explicit DesktopLocalNotifications(std::optional<QDBusConnection> bus = std::nullopt,
                                     std::chrono::milliseconds limit = kDefaultLimit, QObject* parent = nullptr);
  ~DesktopLocalNotifications() override;

  Future<bool> show(const QString& title, const QString& body) override;

 private:
  std::optional<QDBusConnection> bus_;
  std::chrono::milliseconds limit_;
};

}  // namespace morvia::runner
