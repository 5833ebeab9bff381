#pragma once
#include "platform/future.h"
#include "platform/platform_registry.h"

#include <QtCore/QFuture>
#include <QtCore/QVariantMap>

#include <optional>

namespace morvia::platform {

// Push messaging (Firebase core and Cloud Messaging on other platforms). Where the
// platform has none, as on the Linux desktop, every call answers at once: not
// available, permission denied, no token. Nothing here throws.
class MORVIA_PLATFORM_EXPORT PushCoreService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~PushCoreService() override;

  // Sets push messaging up once per process; true when it is available.
  virtual Future<bool> initialize() = 0;
  virtual bool isAvailable() const = 0;
};

enum class PushPermission { Authorized, Denied, NotDetermined, Provisional };

// "authorized", "denied", "notDetermined", "provisional" (for the log).
MORVIA_PLATFORM_EXPORT QString pushPermissionName(PushPermission permission);

struct PushMessage {
  QString messageId;
  QString title;
  QString body;
  QVariantMap data;  // the message's data values ("route", ...)
};

class MORVIA_PLATFORM_EXPORT PushMessagingService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~PushMessagingService() override;

  virtual Future<PushPermission> requestPermission() = 0;
  // The current messaging token; empty when there is none.
  virtual Future<QString> token() = 0;
  virtual Future<void> deleteToken() = 0;
  // The message whose opening launched the application, if any.
  virtual Future<std::optional<PushMessage>> initialMessage() = 0;

 Q_SIGNALS:
  void tokenRefreshed(const QString& token);
  void messageReceived(const morvia::platform::PushMessage& message);  // while in the foreground
  void messageOpened(const morvia::platform::PushMessage& message);    // the user opened it
};

}  // namespace morvia::platform
