#pragma once
// The server's notification service: the inbox, read marks, the push token and the
// notification groups. Each call takes a fresh stub on the main channel; failures are
// the server API's status errors, passed on unmapped.
#include "features/notifications/domain/notification_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia {

class ApiClients;
class Clock;

namespace notification {
class NotificationItem;
class NotificationGroup;
}  // namespace notification

// A server notice, or none when its severity is not one of ours. Missing or unreadable
// times give none; a missing creation time gives `now`.
std::optional<AppNotification> appNotificationFromMessage(const notification::NotificationItem& item,
                                                          const QDateTime& now);
NotificationGroup notificationGroupFromMessage(const notification::NotificationGroup& group);

class NotificationGrpcDatasource {
 public:
  NotificationGrpcDatasource(std::shared_ptr<const ApiClients> clients, std::shared_ptr<Clock> clock)
      : clients_(std::move(clients)), clock_(std::move(clock)) {}
  virtual ~NotificationGrpcDatasource() = default;

  // The unresolved notices, at most 50.
  [[nodiscard]] Future<NotificationInbox> list() const;
  // Both answer the server's new unread count.
  [[nodiscard]] Future<int> markRead(const QString& id) const;
  [[nodiscard]] Future<int> markAllRead() const;

  [[nodiscard]] Future<void> registerPushToken(const QString& token) const;
  [[nodiscard]] Future<void> unregisterPushToken(const QString& token) const;

  [[nodiscard]] Future<QList<NotificationGroup>> listGroups() const;
  [[nodiscard]] Future<QList<NotificationEvent>> listEvents() const;
  // Creates the group when its id is empty, updates it otherwise; answers the stored group.
  [[nodiscard]] Future<NotificationGroup> saveGroup(const NotificationGroup& group) const;
  [[nodiscard]] Future<void> deleteGroup(const QString& id) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace morvia
