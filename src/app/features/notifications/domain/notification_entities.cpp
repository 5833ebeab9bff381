#include "features/notifications/domain/notification_entities.h"
#include "features/notifications/domain/notification_groups_state.h"

#include <algorithm>

namespace morvia {

std::optional<NotificationSeverity> parseNotificationSeverity(const QString& text) {
  if (text == QLatin1String("critical")) return NotificationSeverity::critical;
  if (text == QLatin1String("warning")) return NotificationSeverity::warning;
  if (text == QLatin1String("info")) return NotificationSeverity::info;
  return std::nullopt;
}

NotificationKindIcon AppNotification::icon() const {
  if (kind == QLatin1String("cert_expiring")) return NotificationKindIcon::shieldCheck;
  if (kind == QLatin1String("folios_low")) return NotificationKindIcon::ticket;
  if (kind == QLatin1String("stock_low")) return NotificationKindIcon::storageBox;
  if (kind == QLatin1String("commitment_due") || kind == QLatin1String("commitments_overdue"))
    return NotificationKindIcon::calendarOff;
  return NotificationKindIcon::bell;
}

QSet<QString> NotificationInbox::unreadIds() const {
  QSet<QString> ids;
  for (const auto& item : items)
    if (item.isUnread()) ids.insert(item.id);
  return ids;
}

QList<NotificationEvent> NotificationGroupsState::unassignedEvents() const {
  QSet<QString> assigned;
  for (const auto& group : groups)
    for (const auto& key : group.events) assigned.insert(key);
  QList<NotificationEvent> result;
  for (const auto& event : events)
    if (!assigned.contains(event.key)) result.append(event);
  return result;
}

QString NotificationGroupsState::eventLabel(const QString& key) const {
  for (const auto& event : events)
    if (event.key == key) return event.label;
  return key;
}

namespace {
template <class T>
void sortByLowerNameOf(QList<T>& list) {
  std::stable_sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.name.toLower() < b.name.toLower(); });
}
}  // namespace

void sortByLowerName(QList<NotificationGroup>& groups) { sortByLowerNameOf(groups); }
void sortByLowerName(QList<UserEntity>& users) { sortByLowerNameOf(users); }

}  // namespace morvia
