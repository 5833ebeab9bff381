#pragma once
#include "platform/future.h"
#include "platform/package_info_service.h"
#include "platform/push_services.h"
#include "platform/screens_service.h"

class QScreen;

namespace morvia::runner {

// Package information from the build: MORVIA_VERSION and MORVIA_BUILD_NUMBER.
class DesktopPackageInfo : public platform::PackageInfoService {
  Q_OBJECT
 public:
  static constexpr const char* kPackageName = "cl.morvia.Morvia";
  using PackageInfoService::PackageInfoService;
  QString appName() const override;
  QString packageName() const override;
  QString version() const override;
  QString buildNumber() const override;
};

// The screens as Qt sees them.
class DesktopScreens : public platform::ScreensService {
  Q_OBJECT
 public:
  explicit DesktopScreens(QObject* parent = nullptr);
  QList<platform::ScreenInfo> screens() const override;

 private:
  void watch(QScreen* screen);
};

// Push messaging has no desktop counterpart here: not available, permission denied, no
// token. Every answer is immediate; nothing throws.
class DesktopPushCore : public platform::PushCoreService {
  Q_OBJECT
 public:
  using PushCoreService::PushCoreService;
  Future<bool> initialize() override;
  bool isAvailable() const override { return false; }
};

class DesktopPushMessaging : public platform::PushMessagingService {
  Q_OBJECT
 public:
  using PushMessagingService::PushMessagingService;
  Future<platform::PushPermission> requestPermission() override;
  Future<QString> token() override;
  Future<void> deleteToken() override;
  Future<std::optional<platform::PushMessage>> initialMessage() override;
};

}  // namespace morvia::runner
