#pragma once
// The notices of the inbox and the notification groups, as the screens use them. The
// server's messages of the same names are converted by the data source.
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace morvia {

// Ordered from most to least urgent.
enum class NotificationSeverity { critical, warning, info };

// Exactly "critical", "warning" or "info"; anything else is none.
std::optional<NotificationSeverity> parseNotificationSeverity(const QString& text);

// What the tile draws for a notice's kind.
enum class NotificationKindIcon { shieldCheck, ticket, storageBox, calendarOff, bell };

struct AppNotification {
  QString id;
  QString dedupeKey;
  QString kind;  // "cert_expiring", "folios_low", "stock_low", "commitment_due", "commitments_overdue" or other
  NotificationSeverity severity = NotificationSeverity::info;
  QString title;
  QString body;
  std::optional<QString> route;
  std::optional<QDateTime> readAt;
  std::optional<QDateTime> resolvedAt;
  QDateTime createdAt;

  bool isUnread() const { return !readAt.has_value(); }
  NotificationKindIcon icon() const;
  bool operator==(const AppNotification&) const = default;
};

// The inbox keeps what it asked the server for, whatever the server sends: at most
// kInboxLimit notices, each title and body cut to these many characters (the drawer
// shows a few lines of each).
inline constexpr int kInboxLimit = 50;
inline constexpr qsizetype kNoticeTitleChars = 300;
inline constexpr qsizetype kNoticeBodyChars = 1000;

struct NotificationInbox {
  QList<AppNotification> items;  // in the server's order
  int unreadCount = 0;           // the server's count; may exceed the items listed
  std::optional<NotificationSeverity> topSeverity;

  // The ids of the notices not read yet.
  QSet<QString> unreadIds() const;
  bool operator==(const NotificationInbox&) const = default;
};

struct NotificationGroup {
  QString id;  // empty for a group not created yet
  QString name;
  QStringList userIds;
  QStringList events;
  bool operator==(const NotificationGroup&) const = default;
};

struct NotificationEvent {
  QString key;
  QString label;
  QString description;
  bool operator==(const NotificationEvent&) const = default;
};

}  // namespace morvia
