#pragma once
// Push messages for the signed-in organisation: asks for permission, registers the
// messaging token on the server (and again when it changes), refreshes the inbox when a
// message arrives in front, and opens the route of a message the user clicked. Stopping
// unregisters the token and deletes it on the device. Where the platform has no push
// messaging (the Linux desktop) the platform answers "denied" and nothing is registered.
#include "features/sync/domain/org_background_services.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

namespace morvia {

namespace platform {
class PushCoreService;
class PushMessagingService;
struct PushMessage;
}  // namespace platform

// What the service calls outside the platform.
struct PushNotificationDeps {
  std::function<Future<void>(const QString& token)> registerToken;
  std::function<Future<void>(const QString& token)> unregisterToken;
  std::function<void()> refreshInbox;
  // Pushes an application route when the root navigator is shown; otherwise drops it.
  std::function<void(const QString& route)> openRoute;
  // One line of the application log.
  std::function<void(const QString& line)> log;
  // The failure of a start, with its detail.
  std::function<void(const QString& line, const QString& detail)> logError;
};

class PushNotificationService : public QObject, public OrgScopedService {
  Q_OBJECT
 public:
  PushNotificationService(platform::PushCoreService* core, platform::PushMessagingService* messaging,
                          PushNotificationDeps deps);
  ~PushNotificationService() override;

  // Never fails: every failure is logged. Completes when the service is active, inert
  // (permission refused, no token) or has given up.
  Future<void> start();
  void start(const QString&) override;
  // Returns at once; the server and device clean-up runs on its own.
  void stop() override;

  // The token last handed to the server, if any.
  std::optional<QString> registeredToken() const { return token_; }

  // A token as the log shows it: at most its first 12 characters, then "…".
  static QString shortToken(const QString& token);

 private:
  [[nodiscard]] Future<void> run(int run);
  [[nodiscard]] Future<void> registerCurrentToken(int run);
  void registerToken(const QString& token);
  void open(const platform::PushMessage& message);
  bool current(int run) const { return run == run_; }

  QPointer<platform::PushCoreService> core_;
  QPointer<platform::PushMessagingService> messaging_;
  PushNotificationDeps deps_;
  QList<QMetaObject::Connection> subscriptions_;
  std::optional<QString> token_;
  QFuture<void> cleanup_;
  int run_ = 0;
};

}  // namespace morvia
