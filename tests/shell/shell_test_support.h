#pragma once
// Fixtures of the window shell and home suite: platform services faked where the real
// ones need a desktop (window manager, connectivity, package information), a real
// session store over in-memory preferences, a real database file, a fake clock and a
// router whose redirect follows the session's permissions.
#include "core/permissions/module_permissions_provider.h"
#include "core/permissions/route_permissions.h"
#include "core/providers/core_providers.h"
#include "core/providers/platform_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/router/app_router.h"
#include "core/security/secure_storage_provider.h"
#include "core/router/view/page_registry.h"
#include "core/theme/app_theme.h"
#include "database/database_providers.h"
#include "features/dev_tools/dev_tools_registration.h"
#include "features/home/home_registration.h"
#include "features/notifications/notifications_registration.h"
#include "features/root/root_registration.h"
#include "core/session/session_provider.h"
#include "fake_secure_storage.h"
#include "test_preferences.h"
#include "platform/connectivity_service.h"
#include "platform/package_info_service.h"
#include "platform/window_manager_service.h"
#include "test_helpers.h"
#include "screens/test_windows.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace morvia::test {

class FakeWindowManager : public platform::WindowManagerService {
 public:
  int maximizeCalls = 0;
  int unmaximizeCalls = 0;
  bool maximized = false;

  void setRootWidget(QWidget*) override {}
  QWidget* window() const override { return nullptr; }
  void show() override {}
  void hide() override {}
  void focus() override {}
  bool isVisible() const override { return true; }
  void maximize() override {
    ++maximizeCalls;
    maximized = true;
  }
  void unmaximize() override {
    ++unmaximizeCalls;
    maximized = false;
  }
  bool isMaximized() const override { return maximized; }
  void setFullScreen(bool) override {}
  bool isFullScreen() const override { return false; }
  void setTitle(const QString&) override {}
};

class FakeConnectivity : public platform::ConnectivityService {
 public:
  bool isOnline() const override { return online_; }
  void setOnline(bool online) {
    if (online == online_) return;
    online_ = online;
    Q_EMIT onlineChanged(online);
  }

 private:
  bool online_ = true;
};

class FakePackageInfo : public platform::PackageInfoService {
 public:
  QString version_ = QStringLiteral("1.4.2");
  QString appName() const override { return QStringLiteral("Morvia"); }
  QString packageName() const override { return QStringLiteral("cl.morvia.pos"); }
  QString version() const override { return version_; }
  QString buildNumber() const override { return QStringLiteral("7"); }
};

inline AuthSession sessionWith(const QStringList& modules, const QString& name = QStringLiteral("Ana María Pérez")) {
  AuthSession s;
  s.orgId = QStringLiteral("org-1");
  s.sessionToken = QStringLiteral("token-1");
  s.userId = QStringLiteral("user-1");
  s.name = name;
  s.email = QStringLiteral("ana@example.cl");
  s.role = QStringLiteral("admin");
  s.modules = modules;
  return s;
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    applyAppTheme(AppTheme::light());
    ASSERT_TRUE(dir.isValid());
    registry = std::make_shared<platform::PlatformRegistry>();
    windowManager = new FakeWindowManager;
    connectivity = new FakeConnectivity;
    packageInfo = new FakePackageInfo;
    registry->registerService(QString::fromLatin1(platform::service::connectivity), connectivity);
    registry->registerService(QString::fromLatin1(platform::service::packageInfo), packageInfo);
    registry->registerService(QString::fromLatin1(platform::service::windowManager), windowManager);
    scope.overrideValue(platformRegistryProvider, registry);
    clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
    scope.overrideValue<Clock>(clockProvider, clock);
    auto prefs = preferences;
    scope.overrideFactory(sessionLocalDatasourceProvider, Provider<SessionLocalDatasource>::Factory([prefs](Scope&) {
                            return std::make_shared<SessionLocalDatasource>([prefs] { return prefs.get(); });
                          }));
    scope.overrideValue(db::databasePathProvider, std::make_shared<QString>(dir.filePath(QStringLiteral("shell.sqlite"))));
  }

  void TearDown() override {
    windows.clear();
    flushEvents();
    scope.dispose();
    flushEvents();
  }

  void signIn(const QStringList& modules = {}, const QString& name = QStringLiteral("Ana María Pérez")) {
    scope.read(sessionProvider)->save(sessionWith(modules, name));
  }

  // A router that sees a signed-in user on an enrolled terminal, with the permissions
  // of the current session.
  std::unique_ptr<AppRouter> makeRouter(const QString& initial) {
    auto permissions = scope.read(modulePermissionsProvider);
    return std::make_unique<AppRouter>(
        [permissions] {
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          in.permissionRedirect = [permissions](const QString& pattern, const QString& location) {
            return permissionRedirect(permissions->state(), pattern, location);
          };
          return in;
        },
        appRoutes(), initial);
  }

  // The window shell's parts as the program binds them: the title bar's status icon,
  // bell (whose notices open on the process's router) and preferences sheet, and the
  // footer's developer-tools password dialog.
  void bindShellParts() {
    scope.overrideValue<platform::PreferencesService>(preferencesServiceProvider, preferences);
    // The keychain the program binds at start-up (the selling screen and the certificate's
    // page read it as they are built).
    scope.overrideValue<platform::SecureStorageService>(secureStorageServiceProvider, std::make_shared<FakeSecureStorage>());
    PageRegistry pages;
    registerHomeFeature(scope, pages);
    registerRootFeature(scope, pages);
    registerNotificationsFeature(scope, pages);
    registerDevToolsFeature(scope, pages);
  }

  // A shown top-level window of the given width holding `content`.
  QWidget* host(QWidget* content, int width, int height = 760) {
    return windows.host(content, width, height);
  }

  QTemporaryDir dir;
  std::shared_ptr<TestPreferences> preferences = std::make_shared<TestPreferences>();
  std::shared_ptr<platform::PlatformRegistry> registry;
  FakeWindowManager* windowManager = nullptr;
  FakeConnectivity* connectivity = nullptr;
  FakePackageInfo* packageInfo = nullptr;
  std::shared_ptr<FakeClock> clock;
  Scope scope;
  TestWindows windows;
};

}  // namespace morvia::test
