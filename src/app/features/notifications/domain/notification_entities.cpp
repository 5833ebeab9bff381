/*
 * Holds the rules on notices and groups that need no server: reading a severity, choosing an icon,
 * finding unread notices and unassigned events, and sorting by name. The functions work on the
 * values they are given and keep no state between calls. Unknown input has a defined result in
 * each lookup, so new server values do not break a screen.
 */
#include "features/notifications/domain/notification_entities.h"
#include "features/notifications/domain/notification_groups_state.h"

#include <algorithm>

namespace morvia {

// The comparison is case-sensitive: "Critical" gives none, and a notice with it is dropped by the
// converter.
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
  // Also covers an empty kind and kinds added later on the server.
  return NotificationKindIcon::bell;
}

// Covers only the notices held here, so the set can be smaller than `unreadCount`.
QSet<QString> NotificationInbox::unreadIds() const {
  QSet<QString> ids;
  for (const auto& item : items)
    if (item.isUnread()) ids.insert(item.id);
  return ids;
}

QList<NotificationEvent> NotificationGroupsState::unassignedEvents() const {
  // The keys are gathered first, so each event needs one lookup instead of a search through every
  // group. An event in two groups counts once.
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
  // A key with no known event is shown as it is.
  return key;
}

namespace {
// Each name is lowered once, not on every comparison: a server's list of 100,000 users
// made two new texts per comparison, some three million of them.
template <class T>
void sortByLowerNameOf(QList<T>& list) {
  // Pairs each lowered name with its original index: "beta", "Alfa" gives ("beta", 0), ("alfa",
  // 1), which sorts to indexes 1, 0.
  QList<std::pair<QString, qsizetype>> keys;
  keys.reserve(list.size());
  for (qsizetype i = 0; i < list.size(); ++i) keys.append({list[i].name.toLower(), i});
  // Only the names are compared, so items whose lowered names are equal keep their earlier order.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<T> sorted;
  sorted.reserve(list.size());
  // Each index occurs exactly once, so no item is moved from twice.
  for (const auto& key : keys) sorted.append(std::move(list[key.second]));
  list = std::move(sorted);
}
}  // namespace

void sortByLowerName(QList<NotificationGroup>& groups) { sortByLowerNameOf(groups); }
void sortByLowerName(QList<UserEntity>& users) { sortByLowerNameOf(users); }

}  // namespace morvia
