#pragma once
#include "features/notifications/domain/notification_entities.h"
#include "features/users/domain/user_entities.h"

namespace morvia {

// What the groups page shows: the groups, the event kinds in the server's order and the
// users ordered by lower-cased name.
struct NotificationGroupsState {
  QList<NotificationGroup> groups;
  QList<NotificationEvent> events;
  QList<UserEntity> users;

  // The events, in the server's order, that no group receives.
  QList<NotificationEvent> unassignedEvents() const;
  // The label of the first event with that key, or the key itself.
  QString eventLabel(const QString& key) const;
  bool operator==(const NotificationGroupsState&) const = default;
};

// Orders by lower-cased name, comparing character codes; equal names keep their order.
void sortByLowerName(QList<NotificationGroup>& groups);
void sortByLowerName(QList<UserEntity>& users);

}  // namespace morvia
