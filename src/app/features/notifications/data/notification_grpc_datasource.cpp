/*
 * Turns calls of the notification service into futures of the app's own types. Each method builds
 * a request, makes a client for that one call and gives mappedCall a function that converts the
 * answer. Text from the server passes through notifText or cutText on its way in, so the
 * converters bound what a notice can hold. The conversion functions capture no `this`, so they do
 * not depend on the data source outliving the call.
 */
#include "features/notifications/data/notification_grpc_datasource.h"

#include "core/grpc/mapped_call.h"
#include "core/grpc/clients/notification_service_client.h"
#include "core/grpc/requests/notification_requests.h"
#include "core/providers/clock.h"
#include "core/session/api_clients.h"
#include "core/utils/server_time.h"

#include <algorithm>
#include "core/utils/wire_text.h"

namespace morvia {

namespace {

// The one entry for ids, keys, names and times, so they all get the same cap; notice titles and
// bodies use cutText instead.
QString notifText(const std::string& s) { return cappedFromWire(s); }

// At most `chars` characters of a server text, without decoding more of it than needed
// (a character takes at most four bytes).
QString cutText(const std::string& s, qsizetype chars) {
  // For 300 characters at most 1200 bytes are decoded. The byte cut may split a character, but
  // 1200 bytes decode to about 400 UTF-16 units or more, so the damaged end lies beyond the 300
  // kept.
  const auto bytes = static_cast<qsizetype>(std::min<std::size_t>(s.size(), static_cast<std::size_t>(chars) * 4));
  QString text = QString::fromUtf8(s.data(), bytes);
  if (text.size() <= chars) return text;
  qsizetype end = chars;
  // Lengths count UTF-16 units, and an emoji takes two. If unit 300 is the first half of a pair,
  // the text ends at 299.
  if (text.at(end - 1).isHighSurrogate()) --end;  // never half a character
  return text.left(end);
}

// An empty text and an unreadable one both end as none, which for `readAt` means the notice counts
// as unread.
std::optional<QDateTime> optionalServerTime(const std::string& text) {
  const QDateTime time = fromServerTime(notifText(text));
  if (!time.isValid()) return std::nullopt;
  return time;
}

}  // namespace

std::optional<AppNotification> appNotificationFromMessage(const notification::NotificationItem& item,
                                                          const QDateTime& now) {
  // Checked before anything else is converted, so a notice that will be dropped costs only this
  // one text.
  const auto severity = parseNotificationSeverity(notifText(item.severity()));
  if (!severity) return std::nullopt;
  AppNotification n;
  n.id = notifText(item.id());
  n.dedupeKey = notifText(item.dedupe_key());
  n.kind = notifText(item.kind());
  n.severity = *severity;
  n.title = cutText(item.title(), kNoticeTitleChars);
  n.body = cutText(item.body(), kNoticeBodyChars);
  // An empty route becomes none, so a caller has a single way to test for a missing route.
  if (!item.route().empty()) n.route = notifText(item.route());
  n.readAt = optionalServerTime(item.read_at());
  n.resolvedAt = optionalServerTime(item.resolved_at());
  // `createdAt` is not optional, so the caller's time stands in for a missing one.
  n.createdAt = optionalServerTime(item.created_at()).value_or(now);
  return n;
}

// User ids and event keys keep the server's order, and duplicates are not removed.
NotificationGroup notificationGroupFromMessage(const notification::NotificationGroup& group) {
  NotificationGroup g;
  g.id = notifText(group.id());
  g.name = notifText(group.name());
  for (const auto& id : group.user_ids()) g.userIds.append(notifText(id));
  for (const auto& key : group.events()) g.events.append(notifText(key));
  return g;
}

Future<NotificationInbox> NotificationGrpcDatasource::list() const {
  // The clock is copied into the function below and read when the answer arrives, not when the
  // call starts.
  auto clock = clock_;
  return mappedCall(
      clients_->make<NotificationServiceClient>().listNotifications(requests::listNotifications()), &keepCallFailure,
      [clock](const notification::ListNotificationsResponse& answer) {
        NotificationInbox inbox;
        // Read once per answer, so all notices without a creation time get the same one.
        const QDateTime now = clock->now();
        for (const auto& item : answer.notifications()) {
          // The limit counts notices kept, not received: with 5 of unknown severity among the
          // first 55, those 55 yield 50 and the loop stops at the next.
          if (inbox.items.size() == kInboxLimit) break;  // a server that sends more is not followed
          if (auto n = appNotificationFromMessage(item, now)) inbox.items.append(std::move(*n));
        }
        // Taken from the server and not counted from `items`, which may have been cut or filtered
        // above.
        inbox.unreadCount = answer.unread_count();
        // An empty or unknown severity gives none and does not fail the answer.
        inbox.topSeverity = parseNotificationSeverity(notifText(answer.top_severity()));
        return inbox;
      });
}

// The count comes with the answer, so a caller can update its badge without listing the inbox
// again.
Future<int> NotificationGrpcDatasource::markRead(const QString& id) const {
  notification::MarkReadRequest request;
  request.set_id(id.toStdString());
  return mappedCall(clients_->make<NotificationServiceClient>().markRead(request), &keepCallFailure,
                               [](const notification::MarkReadResponse& answer) { return int(answer.unread_count()); });
}

// The request is empty: no ids are sent, so what gets marked does not depend on the notices listed
// here.
Future<int> NotificationGrpcDatasource::markAllRead() const {
  return mappedCall(clients_->make<NotificationServiceClient>().markAllRead({}), &keepCallFailure,
                               [](const notification::MarkReadResponse& answer) { return int(answer.unread_count()); });
}

Future<void> NotificationGrpcDatasource::registerPushToken(const QString& token) const {
  return mappedCall(
      clients_->make<NotificationServiceClient>().registerPushToken(requests::registerPushToken(token)), &keepCallFailure,
      [](const notification::PushTokenResponse&) {});
}

// The token is the only field set, so the caller must still have the registered one at hand.
Future<void> NotificationGrpcDatasource::unregisterPushToken(const QString& token) const {
  notification::UnregisterPushTokenRequest request;
  request.set_token(token.toStdString());
  return mappedCall(clients_->make<NotificationServiceClient>().unregisterPushToken(request), &keepCallFailure,
                               [](const notification::PushTokenResponse&) {});
}

Future<QList<NotificationGroup>> NotificationGrpcDatasource::listGroups() const {
  return mappedCall(clients_->make<NotificationServiceClient>().listNotificationGroups({}), &keepCallFailure,
                               [](const notification::ListNotificationGroupsResponse& answer) {
                                 QList<NotificationGroup> groups;
                                 for (const auto& g : answer.groups()) groups.append(notificationGroupFromMessage(g));
                                 return groups;
                               });
}

// The events come from the server with their labels and descriptions, and their order is kept.
Future<QList<NotificationEvent>> NotificationGrpcDatasource::listEvents() const {
  return mappedCall(clients_->make<NotificationServiceClient>().listNotificationEvents({}), &keepCallFailure,
                               [](const notification::ListNotificationEventsResponse& answer) {
                                 QList<NotificationEvent> events;
                                 for (const auto& e : answer.events())
                                   events.append({notifText(e.key()), notifText(e.label()), notifText(e.description())});
                                 return events;
                               });
}

// Sends the complete lists of users and events, not a difference, so the caller must pass the
// whole group.
Future<NotificationGroup> NotificationGrpcDatasource::saveGroup(const NotificationGroup& group) const {
  notification::SaveNotificationGroupRequest request;
  request.set_id(group.id.toStdString());
  request.set_name(group.name.toStdString());
  for (const auto& id : group.userIds) request.add_user_ids(id.toStdString());
  for (const auto& key : group.events) request.add_events(key.toStdString());
  const auto client = clients_->make<NotificationServiceClient>();
  // One request serves both calls; when creating, its id is simply empty. The result is built from
  // the answer, which is how a new group gets its id.
  auto call = group.id.isEmpty() ? client.createNotificationGroup(request) : client.updateNotificationGroup(request);
  return mappedCall(std::move(call), &keepCallFailure, [](const notification::NotificationGroupResponse& answer) {
    return notificationGroupFromMessage(answer.group());
  });
}

// The id goes out as given, with no check here for an empty one.
Future<void> NotificationGrpcDatasource::deleteGroup(const QString& id) const {
  notification::DeleteNotificationGroupRequest request;
  request.set_id(id.toStdString());
  return mappedCall(clients_->make<NotificationServiceClient>().deleteNotificationGroup(request), &keepCallFailure,
                               [](const notification::DeleteNotificationGroupResponse&) {});
}

}  // namespace morvia
