/*
 * Runs the startup update gate from the first query to the apply step, with a fake updater, a
 * local feed server and a clock moved by hand. start() builds a VelopackStartupNotifier, which
 * asks the channel, verifies the signed feed, downloads, checks the package and applies it; a run
 * that does not restart the program ends in passthrough, usually with a reason. Both fixtures
 * collect debug lines through capture(), and the boot marker file tells how far a run got.
 * BootstrapTest covers the initialisation of the updater and the hook flags that end the process.
 */
#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/boot_marker.h"
#include "core/providers/core_providers.h"
#include "fake_updater.h"
#include "features/updates/data/velopack_bootstrap.h"
#include "features/updates/presentation/providers/velopack_startup_notifier.h"
#include "platform/app_settings.h"
#include "platform/future.h"
#include "update_fixture.h"

#include <QtCore/QFile>

namespace morvia {
namespace {

using S = StartupUpdateState;

// Debug lines printed while a test runs.
QStringList& printed() {
  static QStringList lines;
  return lines;
}
// Qt takes a plain function as message handler, so the lines go to a static list. Other message
// types are dropped; a stray Qt warning therefore cannot upset the tests that expect no output.
void capture(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg) printed().append(message);
}

// The members are public because the lambdas in the case table reach them through a reference to
// this class, which protected access would not allow.
class StartupUpdateTest : public test::UpdateFixture {
 public:
  QTemporaryDir support;
  std::shared_ptr<test::FakeUpdater> updater = std::make_shared<test::FakeUpdater>();
  std::shared_ptr<VelopackStartupNotifier> notifier;
  QList<S> states;
  QtMessageHandler previous = nullptr;

  void SetUp() override {
    printed().clear();
    previous = qInstallMessageHandler(capture);
    // Set before BootMarker::begin(), so that the marker is written to the temporary folder where
    // marker() looks for it.
    setSupportDirectoryForTesting(support.path());
    BootMarker::resetForTesting();
    BootMarker::begin();
    // The channel offers the same version, hash and file as the published feed. The default run
    // therefore passes every check, and a test changes only the one thing it is about.
    updater->update = UpdateInfo{version, packageSha, fileName, package.size()};
    updater->packageFolder = packages.path();
    updater->packageBytes = package;
    publish(goodFeed());
  }
  void TearDown() override {
    // The notifier goes first, so that it cannot report anything while the message handler and the
    // support folder are being put back.
    notifier.reset();
    qInstallMessageHandler(previous);
    AppLogger::drain();
    BootMarker::resetForTesting();
    setSupportDirectoryForTesting(QString());
  }

  void start(ReleaseFeedConfig c) {
    notifier = std::make_shared<VelopackStartupNotifier>(updater, makeGuard(std::move(c)), clock);
    // The first state is read by hand because the signal is connected only after construction.
    // Assigning a new list also lets a second start() in the same test begin with a clean record.
    states = {notifier->state()};
    QObject::connect(notifier.get(), &NotifierBase::changed, notifier.get(), [this] { states.append(notifier->state()); });
  }
  void start() { start(config()); }
  // Runs until the gate opens; the reason it opened with.
  std::optional<QString> passReason() {
    // Passthrough is the state that lets the program open. A missing reason means there was simply
    // nothing to install.
    EXPECT_TRUE(test::waitUntil([&] { return notifier->state().isPassthrough(); }));
    return notifier->state().reason;
  }
  QString marker() const {
    QFile f(support.filePath(QStringLiteral("boot.marker")));
    // The stage is the first of the fields separated by "|". A marker that cannot be opened reads
    // as an empty text.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).section(QLatin1Char('|'), 0, 0) : QString();
  }
  bool printedReason(const QString& reason) const {
    return printed().contains(QStringLiteral("startup update: se continúa sin actualizar. Motivo: ") + reason);
  }
};

TEST_F(StartupUpdateTest, AVerifiedUpdateIsDownloadedCheckedAndInstalled) {
  updater->progress = {0, 40, 130};
  // With this setting the run stays at Installing; with the fake's default the apply returns and
  // the gate opens, as the next test shows.
  updater->apply = test::FakeUpdater::Apply::Restarts;
  start();
  EXPECT_EQ(notifier->state(), S::checking()) << "checking at once, before the run";
  ASSERT_TRUE(test::waitUntil([&] { return notifier->state().kind == S::Kind::Installing; }));
  test::flushEvents();
  // The whole sequence is compared, so a skipped, repeated or reordered state fails. Verifying
  // appears twice: for the channel signature before the download and for the package on disk after
  // it. The 130 reaches the state unchanged, and only progress() limits it to 1.0.
  EXPECT_EQ(states, (QList<S>{S::checking(), S::verifying(QStringLiteral("comprobando la firma del canal")),
                              S::downloading(version, 0), S::downloading(version, 40), S::downloading(version, 130),
                              S::verifying(QStringLiteral("comprobando el paquete descargado")), S::installing(version)}));
  EXPECT_EQ(states[4].progress(), 1.0);
  // Applied once the version to apply has been remembered.
  EXPECT_TRUE(test::waitUntil([&] { return updater->applies == 1; }));
  EXPECT_EQ(marker(), QStringLiteral("update_install"));
  EXPECT_TRUE(printed().isEmpty());
}

TEST_F(StartupUpdateTest, AnApplyThatReturnsLetsTheProgramStart) {
  // The apply step is expected to end the process, so one that returns is reported as not applied
  // and the program starts as it is.
  start();
  EXPECT_EQ(passReason(), QStringLiteral("updateAndRestart() volvió sin reiniciar: no se aplicó"));
  EXPECT_TRUE(printedReason(QStringLiteral("updateAndRestart() volvió sin reiniciar: no se aplicó")));
}

TEST_F(StartupUpdateTest, UpperCaseSignedHashMatchesTheChannel) {
  // The channel gives the hash in lower case and the feed in upper case, and the type is written
  // "full"; neither difference in case may stop the update.
  publish(test::feedJson({{version, QStringLiteral("full"), fileName, packageSha.toUpper()}}));
  start();
  // Called only to wait for the end of the run; the reason itself does not matter here.
  passReason();
  EXPECT_EQ(updater->applies, 1);
}

TEST_F(StartupUpdateTest, EveryFailurePassesWithItsReason) {
  struct Case {
    const char* name;
    // `arrange` breaks one thing after SetUp() and before start(). `reason` is a function because
    // the expected text contains the URLs, hashes and paths of the fixture.
    std::function<void(StartupUpdateTest&)> arrange;
    std::function<QString(StartupUpdateTest&)> reason;
    const char* marker;
  };
  // Trust failures carry the prefix "confianza: ", other failures appear with their bare message,
  // and a detail is added after a colon ("canal caído: detalle"). The marker names the stage
  // reached: trouble with the channel or feed leaves "update_check", a failed download or a wrong
  // package "update_download", and a failed apply "update_install".
  const std::vector<Case> cases = {
      {"key not pinned", [](auto& t) { t.publish(t.goodFeed(), QStringLiteral("k9")); },
       [](auto&) {
         return QStringLiteral("confianza: el feed viene firmado con la clave \"k9\", que no esta pinneada en esta version. Pinneadas: k1");
       },
       "update_check"},
      {"bad signature", [](auto& t) { t.publish(t.goodFeed(), QStringLiteral("k1"), &t.otherKey); },
       [](auto&) {
         return QStringLiteral("confianza: la firma NO valida contra la clave \"k1\". El feed fue alterado, o se publico sin volver a firmarlo.");
       },
       "update_check"},
      {"feed not found", [](auto& t) { t.server.set(t.feedPath(), test::LocalHttpServer::Response{404, "no", false}); },
       [](auto& t) { return t.feedUrl() + QStringLiteral(" respondio 404"); }, "update_check"},
      {"channel and signed hash differ",
       [](auto& t) { t.updater->update->sha256 = QStringLiteral("00ff"); },
       [](auto& t) {
         // The feed is genuine here and only the channel's hash differs. The two sources are
         // compared before the download, hence the marker "update_check".
         return QStringLiteral("confianza: el sha256 firmado no coincide con el que se leyó del canal.\n  firmado: ") + t.packageSha +
                QStringLiteral("\n  canal  : 00ff");
       },
       "update_check"},
      {"only a delta package",
       [](auto& t) { t.publish(test::feedJson({{t.version, QStringLiteral("Delta"), t.fileName, t.packageSha}})); },
       [](auto& t) { return QStringLiteral("confianza: el índice firmado no declara un paquete Full para ") + t.version; },
       "update_check"},
      {"package on disk differs", [](auto& t) { t.updater->packageBytes = "tampered"; },
       [](auto& t) {
         // Both hashes agreed beforehand; the difference appears only when the downloaded file is
         // hashed, which must happen before the apply step.
         return QStringLiteral("confianza: el paquete en disco NO es el que se firmo.\n  esperado: ") + t.packageSha +
                QStringLiteral("\n  en disco: ") + crypto::sha256Hex("tampered") + QStringLiteral("\n  archivo : ") +
                t.packages.filePath(t.fileName);
       },
       "update_download"},
      {"download fails", [](auto& t) { t.updater->downloadFailure = Failure(QStringLiteral("sin red")); },
       [](auto&) { return QStringLiteral("sin red"); }, "update_download"},
      {"apply fails", [](auto& t) { t.updater->apply = test::FakeUpdater::Apply::Fails; },
       [](auto&) { return QStringLiteral("no se pudo aplicar"); }, "update_install"},
      {"channel query fails",
       [](auto& t) { t.updater->checkFailure = Failure(QStringLiteral("canal caído"), 0, QStringLiteral("detalle")); },
       [](auto&) { return QStringLiteral("canal caído: detalle"); }, "update_check"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp(), so its effects are undone before it runs again.
    // Without this, `previous` would take capture() itself as the old handler and the real one
    // would be lost.
    TearDown();
    // Replaced before SetUp(), which fills in the update it offers. A new fake also clears the
    // failures and counters left by the preceding case.
    updater = std::make_shared<test::FakeUpdater>();
    SetUp();
    c.arrange(*this);
    start();
    const QString expected = c.reason(*this);
    EXPECT_EQ(passReason(), expected);
    EXPECT_TRUE(printedReason(expected));
    EXPECT_EQ(marker(), QString::fromLatin1(c.marker));
    // Only the case that fails while applying may have called the updater's apply; in the others
    // the run must have stopped earlier.
    if (QString::fromLatin1(c.marker) != QStringLiteral("update_install")) {
      EXPECT_EQ(updater->applies, 0);
    }
  }
}

TEST_F(StartupUpdateTest, AFeedServerThatStallsPassesAfterTheConnectionLimit) {
  server.set(feedPath(), test::LocalHttpServer::Response{200, {}, true});
  start();
  // Time may move only once the request is under way, because the limit under test belongs to the
  // fetch.
  ASSERT_TRUE(test::waitUntil([&] { return !server.requested().isEmpty(); }));
  test::flushEvents();
  clock->advance(15000);
  EXPECT_EQ(passReason(), feedUrl() + QStringLiteral(" no respondio en 15s"));
}

TEST_F(StartupUpdateTest, AChannelThatDoesNotAnswerPassesAfterTenSeconds) {
  updater->checkHangs = true;
  start();
  // Lets the run reach the channel query, so that its limit is ticking before the clock moves:
  // 9999 ms must change nothing, and one more opens the gate.
  test::flushEvents();
  clock->advance(9999);
  test::flushEvents();
  EXPECT_EQ(notifier->state(), S::checking());
  clock->advance(1);
  EXPECT_EQ(passReason(), QStringLiteral("la consulta al canal no respondió en 10s"));
}

TEST_F(StartupUpdateTest, NoUpdatePassesQuietly) {
  updater->update.reset();
  start();
  EXPECT_EQ(passReason(), std::nullopt);
  EXPECT_TRUE(printed().isEmpty());
  EXPECT_EQ(marker(), QStringLiteral("update_check"));
  // The channel is asked first, and the feed is fetched only when there is an update to verify.
  EXPECT_TRUE(server.requested().isEmpty());
  EXPECT_EQ(clock->pendingTimers(), 0) << "the channel limit is cancelled";
}

TEST_F(StartupUpdateTest, WithoutPinnedKeysNothingIsAsked) {
  auto c = config();
  c.pinnedKeys.clear();
  start(c);
  EXPECT_EQ(passReason(), QStringLiteral("no hay claves pinneadas en feed_signing_keys: sin verificación no se actualiza"));
  // The marker has not moved to "update_check": the missing keys end the run before the channel is
  // queried.
  EXPECT_EQ(marker(), QStringLiteral("start"));
  EXPECT_EQ(updater->downloads, 0);
}

TEST_F(StartupUpdateTest, ProviderBuildsTheNotifierFromTheScope) {
  Scope scope;
  // The casts turn the fakes into pointers to the interface types under which the providers are
  // overridden.
  scope.overrideValue(clockProvider, std::static_pointer_cast<Clock>(clock));
  scope.overrideValue(updaterProvider, std::static_pointer_cast<Updater>(updater));
  auto c = config();
  // Without keys the run ends by itself, which is enough to show that the notifier built by the
  // provider starts working.
  c.pinnedKeys.clear();
  scope.overrideValue(releaseFeedGuardProvider, makeGuard(c));
  auto n = scope.read(startupUpdateProvider);
  // Both reads must give the same object; a second notifier would mean a second update run.
  EXPECT_EQ(n.get(), scope.read(startupUpdateProvider).get());
  ASSERT_TRUE(test::waitUntil([&] { return n->state().isPassthrough(); }));
}

TEST_F(StartupUpdateTest, ASignatureThatTricklesCannotHoldTheStart) {
  server.set(feedPath() + QStringLiteral(".sig"),
             test::LocalHttpServer::Response{200, key.signatureFile(QStringLiteral("k1"), goodFeed()), false, 4});
  start();
  // Two requests mean that the feed has arrived and the signature is being fetched, the phase this
  // test is about.
  ASSERT_TRUE(test::waitUntil([&] { return server.requested().size() == 2; }));
  test::flushEvents();
  // A byte now and then used to start the 15 s again; the limit covers the whole fetch.
  for (int i = 0; i < 3; ++i) {
    clock->advance(4000);
    server.trickle(feedPath() + QStringLiteral(".sig"), 1);
    test::waitUntil([] { return false; }, 50);  // lets the byte arrive
  }
  EXPECT_FALSE(notifier->state().isPassthrough());
  // The loop used up 3 x 4000 = 12000 ms with bytes still arriving, and these 3000 complete the
  // 15000. If each byte restarted the limit, only 3000 ms would count by now and the gate would
  // still be closed.
  clock->advance(3000);
  EXPECT_EQ(passReason(), signatureUrl() + QStringLiteral(" no respondio en 15s"));
  EXPECT_EQ(updater->downloads, 0);
}

TEST_F(StartupUpdateTest, TheWholeRunHasOneOverallLimitAndTheDownloadIsAbandoned) {
  updater->progress = {0, 10};
  updater->downloadHangs = true;
  // Built directly instead of through start() in order to pass the overall limit of 60000 ms as
  // the last argument.
  notifier = std::make_shared<VelopackStartupNotifier>(updater, makeGuard(), clock, 60000);
  ASSERT_TRUE(test::waitUntil([&] { return notifier->state().kind == S::Kind::Downloading; }));
  test::flushEvents();
  // One millisecond short of the limit the state still shows the last progress, 10, since a
  // hanging download does not end the run by itself.
  clock->advance(59999);
  test::flushEvents();
  EXPECT_EQ(notifier->state(), S::downloading(version, 10));
  clock->advance(1);
  EXPECT_EQ(passReason(), QStringLiteral("la actualización no terminó en 60s"));
  ASSERT_TRUE(updater->lastDownload);
  EXPECT_FALSE(updater->lastDownload->hasListeners()) << "no one listens to the download any more";
  EXPECT_EQ(updater->applies, 0);
  // No timer may survive the abandoned run, neither the overall limit nor that of an earlier step.
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(StartupUpdateTest, AVersionAlreadyAppliedIsNotAppliedAgain) {
  updater->apply = test::FakeUpdater::Apply::Restarts;
  start();
  ASSERT_TRUE(test::waitUntil([&] { return updater->applies == 1; }));
  // The file holds the bare version text. It must already be there when the apply step runs,
  // because a real restart leaves no later moment to write it; without it, a package that does not
  // change the version would be applied at every start.
  QFile remembered(VelopackStartupNotifier::appliedVersionFile());
  ASSERT_TRUE(remembered.open(QIODevice::ReadOnly));
  EXPECT_EQ(remembered.readAll(), version.toUtf8());

  // The restarted program is still below 1.2.0 (the package did not change it).
  printed().clear();
  start();
  const QString why = QStringLiteral("la versión 1.2.0 ya se aplicó y el programa no quedó en ella: no se aplica de nuevo");
  EXPECT_EQ(passReason(), why);
  EXPECT_TRUE(printedReason(why));
  // The fake is the same one as before, so the counters continue from the first run: one apply and
  // one download in total show that the second run stopped before downloading.
  EXPECT_EQ(updater->applies, 1);
  EXPECT_EQ(updater->downloads, 1);

  // A newer release is still welcome.
  const QString newer = QStringLiteral("1.3.0");
  updater->update->version = newer;
  // The feed has to move along with the channel; otherwise it would declare no full package for
  // 1.3.0 and the run would end as a trust failure.
  publish(test::feedJson({{newer, QStringLiteral("Full"), fileName, packageSha}}));
  start();
  ASSERT_TRUE(test::waitUntil([&] { return updater->applies == 2; }));
  EXPECT_EQ(notifier->state(), S::installing(newer));
}

TEST_F(StartupUpdateTest, TextFromTheServerReachesTheLogClipped) {
  // A keyId that is not a text makes the guard quote the file in its message, so the 12000 filler
  // characters would reach the reason and the log if nothing shortened them.
  server.set(feedPath() + QStringLiteral(".sig"), "{\"keyId\": 1, \"junk\": \"" + QByteArray(12000, 'A') + "\"}");
  start();
  const auto reason = passReason();
  ASSERT_TRUE(reason);
  EXPECT_TRUE(reason->startsWith(QStringLiteral("confianza: la firma no trae keyId o signature: {")));
  // The bound leaves room for one character beyond the maximum.
  EXPECT_LE(reason->size(), VelopackStartupNotifier::kMaxReasonChars + 1);
  // The printed line adds its own prefix to the reason, so its length is checked separately.
  for (const QString& line : printed()) EXPECT_LT(line.size(), 1000);
}

// The exit callback stores the code in `exits` instead of ending the process, so a test can see
// whether an exit was asked for, and with which code.
class BootstrapTest : public ::testing::Test {
 public:
  test::FakeUpdater updater;
  QObject context;
  QList<int> exits;
  QtMessageHandler previous = nullptr;
  void SetUp() override {
    printed().clear();
    previous = qInstallMessageHandler(capture);
  }
  void TearDown() override { qInstallMessageHandler(previous); }
  Future<void> run(const QStringList& args) {
    return runVelopackBootstrap(args, updater, &context, [this](int code) { exits.append(code); });
  }
};

TEST_F(BootstrapTest, InitialisesForTheChannelAndEndsOnAHookFlag) {
  // An ordinary option is not a hook flag: initialisation completes and no exit is requested.
  auto plain = run({QStringLiteral("Morvia"), QStringLiteral("--verbose")});
  ASSERT_TRUE(test::waitUntil([&] { return plain.isFinished(); }));
  EXPECT_TRUE(exits.isEmpty());
  EXPECT_EQ(updater.channel, QStringLiteral("linux"));
  EXPECT_EQ(updater.baseUrl, AppSettings::value(Setting::UpdateFeedBaseUrl));

  // Taken from the list the program itself uses, so a new flag is covered without a change here.
  // Another argument stands before the flag to show that its position does not matter.
  for (const QString& flag : kUpdaterHookFlags) {
    // Emptied in each round, so that the wait below cannot be satisfied by the exit of the
    // preceding flag.
    exits.clear();
    auto hooked = run({QStringLiteral("Morvia"), QStringLiteral("--x"), flag});
    ASSERT_TRUE(test::waitUntil([&] { return !exits.isEmpty(); }));
    EXPECT_EQ(exits, QList<int>{0}) << flag.toStdString();
  }
}

TEST_F(BootstrapTest, AFailedInitialisationIsOnlyPrinted) {
  updater.initFailure = Failure(QStringLiteral("sin carpeta"));
  auto f = run({QStringLiteral("Morvia")});
  ASSERT_TRUE(test::waitUntil([&] { return f.isFinished(); }));
  EXPECT_TRUE(exits.isEmpty());
  // The failure reaches the user's log only: the future finishes normally and the application goes
  // on to open.
  EXPECT_TRUE(printed().contains(QStringLiteral("velopack: no se pudo inicializar (sin carpeta). La app abre igual.")));
  // A hook start still ends after the failed initialisation.
  // What it answers is not what this test reads.
  (void)run({QStringLiteral("--veloapp-obsolete")});
  // The future was dropped, so the test waits for the exit callback instead. The flag is the only
  // argument here, with no program name before it, and is recognised all the same.
  ASSERT_TRUE(test::waitUntil([&] { return !exits.isEmpty(); }));
  EXPECT_EQ(exits, QList<int>{0});
}

}  // namespace
}  // namespace morvia
