/*
 * Joins a provider scope to a local gRPC server so that notification code runs against real calls
 * with answers the test has chosen. SetUp puts the channel, the clock and the session store in
 * place before a test reads a provider; the reply helpers then set what the server sends, and
 * signIn saves the session that the calls are made for. The push fakes write each request to a
 * shared log before answering with a finished future, and recordAndAnswer adds the server's side
 * to the same log, which lets tests check the order of steps across both.
 */
#include "notifications_fixture.h"

#include "core/diagnostics/app_logger.h"
#include "core/grpc/grpc_providers.h"
#include "core/providers/core_providers.h"
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "platform/future.h"
#include "platform/ready_future.h"

namespace morvia::test {

notification::NotificationItem noticeItem(const std::string& id, const std::string& severity, const std::string& title,
                                          const std::string& route, const std::string& readAt, const std::string& kind) {
  notification::NotificationItem item;
  item.set_id(id);
  // The severity is passed on unchecked, so tests can send values the client does not know.
  item.set_severity(severity);
  item.set_title(title);
  item.set_body("Detalle de " + title);
  item.set_route(route);
  item.set_read_at(readAt);
  item.set_kind(kind);
  item.set_created_at("2026-03-02T12:00:00Z");
  // With the default kind, id "a" gives the key "folios_low:a", so notices with different ids do
  // not share a key.
  item.set_dedupe_key(kind + ":" + id);
  return item;
}

notification::NotificationGroup groupMessage(const std::string& id, const std::string& name,
                                             const std::vector<std::string>& users,
                                             const std::vector<std::string>& events) {
  notification::NotificationGroup g;
  g.set_id(id);
  g.set_name(name);
  for (const auto& u : users) g.add_user_ids(u);
  for (const auto& e : events) g.add_events(e);
  return g;
}

Future<bool> FakePushCore::initialize() {
  ++initializeCalls;
  log_->add(QStringLiteral("initialize"));
  // isAvailable() reads this copy and not `available`, so it stays false until initialize() has
  // run, and a change to `available` shows only after the next initialize().
  initialised_ = available;
  return readyFuture(available);
}

Future<platform::PushPermission> FakePushMessaging::requestPermission() {
  log_->add(QStringLiteral("requestPermission"));
  return readyFuture(permission);
}

Future<QString> FakePushMessaging::token() {
  log_->add(QStringLiteral("token"));
  // Hands out the token as it is at the time of the call; a test changes it between two starts, or
  // empties it to act as a platform that delivers none.
  return readyFuture(currentToken);
}

Future<void> FakePushMessaging::deleteToken() {
  log_->add(QStringLiteral("deleteToken"));
  return readyFuture();
}

Future<std::optional<platform::PushMessage>> FakePushMessaging::initialMessage() {
  log_->add(QStringLiteral("initialMessage"));
  return readyFuture(launchMessage);
}

void NotificationsFixture::SetUp() {
  setSupportDirectoryForTesting(dir.filePath(QStringLiteral("support")));
  scope.overrideValue(grpcChannelProvider, server.channel());
  scope.overrideValue<Clock>(clockProvider, clock);
  // The lambda shares ownership of the preferences through this copy instead of capturing the
  // fixture.
  auto preferences = prefs;
  scope.overrideValue(sessionLocalDatasourceProvider,
                      std::make_shared<SessionLocalDatasource>([preferences] { return preferences.get(); }));
}

void NotificationsFixture::TearDown() {
  // The scope goes first, while the server and the clock are still alive. The flush then runs what
  // disposing has posted, and the support directory is reset only after the logger has been
  // drained.
  scope.dispose();
  flushEvents();
  AppLogger::drain();
  setSupportDirectoryForTesting(QString());
}

void NotificationsFixture::signIn(const QString& orgId) {
  AuthSession session;
  session.orgId = orgId;
  // "org-2" gives "token-org-2", so the token header of a call tells which session it was made
  // for.
  session.sessionToken = QStringLiteral("token-") + orgId;
  session.userId = QStringLiteral("user-1");
  session.name = QStringLiteral("Ana");
  scope.read(sessionProvider)->save(session);
}

void NotificationsFixture::signOut() { scope.read(sessionProvider)->clear(); }

void NotificationsFixture::replyInbox(const std::vector<notification::NotificationItem>& items, int unread,
                                      const std::string& top) {
  notification::ListNotificationsResponse answer;
  for (const auto& item : items) *answer.add_notifications() = item;
  answer.set_unread_count(unread);
  answer.set_top_severity(top);
  server.reply(kListNotifications, answer);
}

void NotificationsFixture::replyGroups(const std::vector<notification::NotificationGroup>& groups) {
  notification::ListNotificationGroupsResponse answer;
  for (const auto& g : groups) *answer.add_groups() = g;
  server.reply(kListGroups, answer);
}

void NotificationsFixture::replyEvents(const std::vector<std::array<std::string, 3>>& events) {
  notification::ListNotificationEventsResponse answer;
  for (const auto& [key, label, description] : events) {
    auto* e = answer.add_events();
    e->set_key(key);
    e->set_label(label);
    e->set_description(description);
  }
  server.reply(kListEvents, answer);
}

void NotificationsFixture::replyUsers(
    const std::vector<std::tuple<std::string, std::string, std::string, bool>>& users) {
  user::ListUsersResponse answer;
  for (const auto& [id, name, role, active] : users) {
    auto* u = answer.add_users();
    u->set_id(id);
    u->set_name(name);
    u->set_role_name(role);
    u->set_active(active);
  }
  server.reply(kListUsers, answer);
}

void NotificationsFixture::recordAndAnswer(const std::string& path, const google::protobuf::MessageLite& answer) {
  // Serialised up front because the handler runs after this function has returned, when the
  // message passed in, often a temporary, no longer exists.
  const std::string bytes = answer.SerializeAsString();
  const QString method = QString::fromStdString(path.substr(path.rfind('/') + 1));
  server.handle(path, [this, bytes, method](const std::shared_ptr<ServerCall>& call) {
    // Written down before the answer leaves, so whoever has seen the answer also finds the step in
    // the log.
    order.add(QStringLiteral("server ") + method);
    call->writeBytes(bytes);
    call->finish();
  });
}

}  // namespace morvia::test
