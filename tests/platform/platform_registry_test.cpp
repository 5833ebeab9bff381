/*
 * Pins how the platform registry keeps services: in order of registration, owned, found by name
 * and type, and replaceable one by one. The tests register plain or fake services and look at the
 * registry from outside, through names, typed look-ups, its signal and guarded pointers that turn
 * null on deletion. Two further tests cover the exception handler, which must receive what is
 * reported and must never let anything escape. The last one fixes the permission names used in the
 * log.
 */
#include "platform/package_info_service.h"
#include "platform/platform_registry.h"
#include "platform/push_services.h"
#include "platform/window_manager_service.h"
#include "test_helpers.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace morvia::platform;

namespace {

// Takes its version from the test, so that two instances under the same name can be told apart by
// what the footer shows.
class FakePackageInfo : public PackageInfoService {
 public:
  explicit FakePackageInfo(QString version) : version_(std::move(version)) {}
  QString appName() const override { return QStringLiteral("Morvia"); }
  QString packageName() const override { return QStringLiteral("cl.morvia.test"); }
  QString version() const override { return version_; }
  QString buildNumber() const override { return QStringLiteral("7"); }

 private:
  QString version_;
};

// What App does: it reaches a service by its name only.
QString appVersionShownInFooter(const PlatformRegistry& registry) {
  // A missing name and a service of another type both give null, and both end in the \"v?\" text.
  auto* info = registry.get<PackageInfoService>(QString::fromLatin1(service::packageInfo));
  return info ? QStringLiteral("v") + info->version() : QStringLiteral("v?");
}

}  // namespace

TEST(PlatformRegistry, KeepsRegistrationOrder) {
  PlatformRegistry registry;
  // Registering a name again replaces its service and keeps its place, so a name listed twice
  // would make names() shorter than the expected list.
  for (const char* name : service::registrationOrder) registry.registerService(QString::fromLatin1(name), new PlatformService);
  QStringList expected;
  for (const char* name : service::registrationOrder) expected << QString::fromLatin1(name);
  EXPECT_EQ(registry.names(), expected);
  EXPECT_EQ(registry.names().size(), 16);
}

TEST(PlatformRegistry, AppReachesAServiceByNameAndATestReplacesIt) {
  PlatformRegistry registry;
  registry.registerService(QString::fromLatin1(service::connectivity), new PlatformService);
  registry.registerService(QString::fromLatin1(service::packageInfo), new FakePackageInfo(QStringLiteral("1.0.0")));
  registry.registerService(QString::fromLatin1(service::screens), new PlatformService);
  EXPECT_EQ(appVersionShownInFooter(registry), "v1.0.0");

  // A QPointer turns null by itself when its object is destroyed, which lets the test notice the
  // deletion without touching freed memory.
  QPointer<PlatformService> first = registry.service(QString::fromLatin1(service::packageInfo));
  // Created after the first three registrations, so it counts the replacement alone.
  QSignalSpy registered(&registry, &PlatformRegistry::serviceRegistered);
  registry.registerService(QString::fromLatin1(service::packageInfo), new FakePackageInfo(QStringLiteral("2.5.0")));

  EXPECT_EQ(appVersionShownInFooter(registry), "v2.5.0");
  EXPECT_TRUE(first.isNull()) << "the replaced service is deleted";
  EXPECT_EQ(registry.names(), QStringList({"connectivity", "package_info", "screens"})) << "the position is kept";
  ASSERT_EQ(registered.count(), 1);
  EXPECT_EQ(registered.at(0).at(0).toString(), "package_info");
}

TEST(PlatformRegistry, TypedLookUpOfAnUnknownNameOrAnotherTypeIsNull) {
  PlatformRegistry registry;
  registry.registerService(QStringLiteral("package_info"), new FakePackageInfo(QStringLiteral("1")));
  EXPECT_EQ(registry.get<PackageInfoService>(QStringLiteral("missing")), nullptr);
  // The name exists but holds a package info service, so asking for a window manager gives null
  // and not a wrongly cast pointer.
  EXPECT_EQ(registry.get<WindowManagerService>(QStringLiteral("package_info")), nullptr);
  EXPECT_NE(registry.get<PackageInfoService>(QStringLiteral("package_info")), nullptr);
}

TEST(PlatformRegistry, OwnsItsServices) {
  QPointer<PlatformService> service = new PlatformService;
  {
    // The inner block ends the registry's life before the test does. The service was made its
    // child, so it goes with it, and the guarded pointer outside shows that.
    PlatformRegistry registry;
    registry.registerService(QStringLiteral("sqlite"), service);
    EXPECT_EQ(service->parent(), &registry);
  }
  EXPECT_TRUE(service.isNull());
}

TEST(PlatformRegistry, HandsExceptionsToTheInstalledHandler) {
  PlatformRegistry registry;
  QString seen;
  QString where;
  registry.setExceptionHandler([&](std::exception_ptr error, const QString& at) {
    try {
      // An exception_ptr cannot be read directly; rethrowing it is the way to get at the message.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      seen = QString::fromUtf8(e.what());
    }
    where = at;
  });
  registry.handleException(std::make_exception_ptr(std::runtime_error("boom")), QStringLiteral("QTimer"));
  EXPECT_EQ(seen, "boom");
  EXPECT_EQ(where, "QTimer");
}

TEST(PlatformRegistry, AFailingHandlerOrNoHandlerNeverThrows) {
  PlatformRegistry registry;
  // No handler is installed yet, so the reported exception has nowhere to go and must still not
  // come back to the caller.
  EXPECT_NO_THROW(registry.handleException(std::make_exception_ptr(std::runtime_error("sin manejador")), "x"));
  // This handler throws an exception of its own, which handleException has to hold back as well.
  registry.setExceptionHandler([](std::exception_ptr, const QString&) { throw std::logic_error("handler"); });
  EXPECT_NO_THROW(registry.handleException(std::make_exception_ptr(std::runtime_error("y")), "x"));
}

TEST(PushServices, PermissionNamesForTheLog) {
  EXPECT_EQ(pushPermissionName(PushPermission::Denied), "denied");
  EXPECT_EQ(pushPermissionName(PushPermission::Authorized), "authorized");
  EXPECT_EQ(pushPermissionName(PushPermission::NotDetermined), "notDetermined");
  EXPECT_EQ(pushPermissionName(PushPermission::Provisional), "provisional");
}
