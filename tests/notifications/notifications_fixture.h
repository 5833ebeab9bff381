#pragma once
// A scope wired as the application runs the notifications: the gRPC test server as the
// main channel, a real preference file for the session and a fake clock.
#include "api/api_test_support.h"
#include "core/providers/clock.h"
#include "core/providers/scope.h"
#include "grpc/grpc_test_server.h"
#include "platform/future.h"
#include "platform/push_services.h"
#include "proto/notification.pb.h"
#include "proto/user.pb.h"
#include "test_helpers.h"
#include "test_preferences.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>

namespace morvia::test {

inline const std::string kListNotifications = "/notification.NotificationService/ListNotifications";
inline const std::string kMarkRead = "/notification.NotificationService/MarkRead";
inline const std::string kMarkAllRead = "/notification.NotificationService/MarkAllRead";
inline const std::string kRegisterPushToken = "/notification.NotificationService/RegisterPushToken";
inline const std::string kUnregisterPushToken = "/notification.NotificationService/UnregisterPushToken";
inline const std::string kListGroups = "/notification.NotificationService/ListNotificationGroups";
inline const std::string kListEvents = "/notification.NotificationService/ListNotificationEvents";
inline const std::string kCreateGroup = "/notification.NotificationService/CreateNotificationGroup";
inline const std::string kUpdateGroup = "/notification.NotificationService/UpdateNotificationGroup";
inline const std::string kDeleteGroup = "/notification.NotificationService/DeleteNotificationGroup";
inline const std::string kListUsers = "/user.UserService/ListUsers";

// A server notice; unread unless `readAt` is given.
notification::NotificationItem noticeItem(const std::string& id, const std::string& severity,
                                          const std::string& title = "Aviso", const std::string& route = "",
                                          const std::string& readAt = "", const std::string& kind = "folios_low");
notification::NotificationGroup groupMessage(const std::string& id, const std::string& name,
                                             const std::vector<std::string>& users,
                                             const std::vector<std::string>& events);

// Lines appended from the UI thread and from the server's threads, in order.
class OrderLog {
 public:
  void add(const QString& line) {
    std::lock_guard lock(mutex_);
    lines_.append(line);
    ++seen_[line];
  }
  // How many times `line` was added, clears included.
  int seen(const QString& line) const {
    std::lock_guard lock(mutex_);
    return seen_.value(line);
  }
  QStringList lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  QStringList lines_;
  QHash<QString, int> seen_;
};

// The push platform as a test drives it: every call answers at once with what the test set.
class FakePushCore : public platform::PushCoreService {
 public:
  explicit FakePushCore(OrderLog* log) : log_(log) {}
  Future<bool> initialize() override;
  bool isAvailable() const override { return initialised_; }
  bool available = true;
  int initializeCalls = 0;

 private:
  OrderLog* log_;
  bool initialised_ = false;
};

class FakePushMessaging : public platform::PushMessagingService {
 public:
  explicit FakePushMessaging(OrderLog* log) : log_(log) {}
  Future<platform::PushPermission> requestPermission() override;
  Future<QString> token() override;
  Future<void> deleteToken() override;
  Future<std::optional<platform::PushMessage>> initialMessage() override;

  platform::PushPermission permission = platform::PushPermission::Authorized;
  QString currentToken;
  std::optional<platform::PushMessage> launchMessage;

 private:
  OrderLog* log_;
};

class NotificationsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void signIn(const QString& orgId = QStringLiteral("org-1"));
  void signOut();
  // Every inbox call is answered with these notices and counts.
  void replyInbox(const std::vector<notification::NotificationItem>& items, int unread,
                  const std::string& top = "");
  // The groups page's three lists.
  void replyGroups(const std::vector<notification::NotificationGroup>& groups);
  void replyEvents(const std::vector<std::array<std::string, 3>>& events);
  void replyUsers(const std::vector<std::tuple<std::string, std::string, std::string, bool>>& users);
  // Every call to the path is recorded in `order` as "server <Method>" and answered empty.
  void recordAndAnswer(const std::string& path, const google::protobuf::MessageLite& answer);

  QTemporaryDir dir;
  // Before the server: a call still arriving while the server shuts down is recorded here.
  OrderLog order;
  GrpcTestServer server;
  std::shared_ptr<TestPreferences> prefs = std::make_shared<TestPreferences>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
  Scope scope;
};

}  // namespace morvia::test
