#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/boot_marker.h"
#include "features/root/presentation/providers/root_controller.h"
#include "platform/future.h"
#include "test_preferences.h"
#include "test_helpers.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace morvia;

namespace {

// Plays both roles, the service that starts and stops and the sync that runs once. The log isn't
// owned and must outlive it; the returned future is already complete, so tests needn't wait for
// the sync.
class RecordingService : public OrgScopedService, public StartupSyncRunner {
 public:
  RecordingService(QString name, QStringList* log) : name_(std::move(name)), log_(log) {}
  void start(const QString& org) override { *log_ << name_ + ":start:" + org; }
  void stop() override { *log_ << name_ + ":stop"; }
  Future<void> runOnStartup(const QString& org) override {
    *log_ << name_ + ":run:" + org;
    return readyFuture();
  }

 private:
  QString name_;
  QStringList* log_;
};

class SimpleNotifier : public NotifierBase {
 public:
  void poke() { Q_EMIT changed(); }
};

struct Fixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The directory is redirected before the marker begins, so that boot.marker is written in the
    // temporary one. The marker's calls are static, hence the reset between tests in one process.
    setSupportDirectoryForTesting(dir.path());
    BootMarker::resetForTesting();
    BootMarker::begin();
    auto* p = &prefs;
    session = std::make_shared<SessionNotifier>(std::make_shared<SessionLocalDatasource>([p] { return p; }));
    auto make = [this](const char* n) { return std::make_shared<RecordingService>(n, &log); };
    services = std::make_shared<OrgBackgroundServices>(OrgBackgroundServices{
        make("sync"), make("watch"), make("poller"), make("connectivity"), make("notifications"), make("desktop"),
        make("push")});
  }
  void TearDown() override { setSupportDirectoryForTesting({}); }

  // The dependencies hold raw pointers and callbacks into the fixture, so the controller must not
  // outlive it; tests keep it in a local variable.
  std::unique_ptr<RootController> makeController() {
    RootControllerDeps deps;
    deps.session = session;
    deps.startupUpdate = &update;
    deps.updatePassed = [this] { return updatePassed; };
    deps.deviceInfo = &device;
    deps.deviceInfoStatus = [this] { return deviceStatus; };
    deps.services = services;
    deps.remoteSignOut = [this](const QString& token) { signedOut << token; };
    deps.sessionRejections = rejections.stream();
    auto c = std::make_unique<RootController>(deps);
    c->start();
    return c;
  }
  AuthSession sessionFor(const QString& org, const QString& token) {
    AuthSession s;
    s.orgId = org;
    s.sessionToken = token;
    s.userId = "u1";
    s.name = "Ana";
    return s;
  }
  // Returns the text before the first "|", or an empty string when the file can't be opened, so a
  // check for "not ok" also passes without a file.
  QString marker() {
    QFile f(dir.path() + "/boot.marker");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).section('|', 0, 0) : QString();
  }

  QTemporaryDir dir;
  test::TestPreferences prefs;
  std::shared_ptr<SessionNotifier> session;
  std::shared_ptr<OrgBackgroundServices> services;
  SimpleNotifier update, device;
  bool updatePassed = false;
  DeviceInfoStatus deviceStatus;
  StreamController<QString> rejections;
  QStringList log, signedOut;
};

// The sync comes first and is only run, never started, which is why it has no stop when the
// session ends. The other six start and stop in the same order.
TEST_F(Fixture, ServicesFollowTheOrganisationInOrder) {
  auto controller = makeController();
  session->save(sessionFor("org-a", "t1"));
  EXPECT_EQ(log, QStringList({"sync:run:org-a", "watch:start:org-a", "poller:start:org-a", "connectivity:start:org-a",
                              "notifications:start:org-a", "desktop:start:org-a", "push:start:org-a"}));
  log.clear();
  session->save(sessionFor("org-b", "t2"));  // straight to another organisation: no stop first
  EXPECT_EQ(log.first(), "sync:run:org-b");
  EXPECT_FALSE(log.join(',').contains("stop"));
  log.clear();
  session->clear();
  EXPECT_EQ(log, QStringList({"watch:stop", "poller:stop", "connectivity:stop", "notifications:stop", "desktop:stop",
                              "push:stop"}));
  // Only the token of the cleared session is here; "t1", replaced by the switch to org-b, was not
  // signed out.
  EXPECT_EQ(signedOut, QStringList({"t2"})) << "the ended session is signed out once";
}

// A token alone isn't enough: with an empty organisation not even the sync runs.
TEST_F(Fixture, ASessionWithoutOrganisationStartsNothing) {
  auto controller = makeController();
  session->save(sessionFor("", "t1"));
  EXPECT_TRUE(log.isEmpty());
}

// A late rejection of an earlier token must not end the session that replaced it, so the tokens
// are compared.
TEST_F(Fixture, OnlyARejectionOfTheCurrentTokenClearsTheSession) {
  auto controller = makeController();
  session->save(sessionFor("org-a", "new"));
  rejections.add("old");
  EXPECT_TRUE(session->session().has_value());
  rejections.add("new");
  EXPECT_FALSE(session->session().has_value());
  rejections.add("new");  // the second rejection finds no session
  EXPECT_FALSE(session->session().has_value());
}

TEST_F(Fixture, BootMarkerReachesOkOnlyWhenEverythingHasLoaded) {
  auto controller = makeController();
  // Waits for the session first, so that the marker is held back by the update and the device
  // information and not by a slow session load.
  test::waitUntil([&] { return session->state().hasValue(); });
  EXPECT_NE(marker(), "ok");
  updatePassed = true;
  update.poke();
  EXPECT_NE(marker(), "ok") << "the device information has not loaded yet";
  deviceStatus.hasValue = true;
  device.poke();
  EXPECT_EQ(marker(), "ok");
  EXPECT_EQ(test::await(AppLogger::readAll()).count("arranque completo"), 1);
  // Another change after the boot is complete must not log it a second time.
  device.poke();
  EXPECT_EQ(test::await(AppLogger::readAll()).count("arranque completo"), 1);
}

}  // namespace
