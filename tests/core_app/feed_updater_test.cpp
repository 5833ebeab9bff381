/*
 * Drives FeedUpdater against a local HTTP server and temporary folders: initialising, choosing a
 * release from the feed, downloading with a hash check, and unpacking over an installation. Tests
 * publish a feed or package on the server, call the updater, then look at the outcome and the
 * files on disk. Launching and quitting are replaced by recorders, so applying an update neither
 * starts a program nor ends the test run.
 */
#include "features/updates/data/feed_updater.h"
#include "update_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>

namespace morvia {
namespace {

using test::settle;
using test::settleVoid;

// A file that cannot be opened reads as empty, so a comparison with the expected bytes fails
// without a separate check.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// ASSERT_TRUE returns from the function it stands in, which therefore has to be void; a failure
// here is recorded but does not by itself stop the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class FeedUpdaterTest : public test::UpdateFixture {
 protected:
  QTemporaryDir install;
  QList<QPair<QString, QStringList>> launches;
  int quits = 0;
  bool launchWorks = true;

  std::unique_ptr<FeedUpdater> makeUpdater() {
    FeedUpdaterOptions o;
    // The version every feed in these tests is measured against.
    o.currentVersion = QStringLiteral("1.1.0");
    o.packagesFolder = packages.path() + QStringLiteral("/store");
    o.installFolder = install.path();
    o.program = install.filePath(QStringLiteral("Morvia"));
    o.restartArguments = {QStringLiteral("--perfil"), QStringLiteral("caja")};
    // Both callbacks capture the fixture, so an updater must not outlive the test that made it.
    o.launch = [this](const QString& program, const QStringList& args) {
      launches.append({program, args});
      return launchWorks;
    };
    o.quit = [this] { ++quits; };
    auto u = std::make_unique<FeedUpdater>(o, clock);
    EXPECT_FALSE(test::settleVoid(u->initialize(QStringLiteral("linux"), server.baseUrl())));
    return u;
  }
  // Runs a download to its end; the percentages and the failure, if any.
  std::pair<QList<int>, std::optional<Failure>> download(FeedUpdater& u, const UpdateInfo& info) {
    QList<int> seen;
    std::optional<Failure> failure;
    bool done = false;
    QObject context;
    auto sub = u.downloadUpdates(info).listen(
        &context, [&](const int& p) { seen.append(p); }, [&](const Failure& f) { failure = f; },
        [&] { done = true; });
    // The wait ends on the done callback, not on the error one, so a failing download must close
    // its stream as well.
    EXPECT_TRUE(test::waitUntil([&] { return done; }));
    return {seen, failure};
  }
};

TEST_F(FeedUpdaterTest, InitialisationNeedsAChannelAndAWebAddress) {
  FeedUpdater u({}, clock);
  EXPECT_TRUE(settleVoid(u.initialize(QStringLiteral("linux"), QStringLiteral("file:///etc/"))));
  EXPECT_TRUE(settleVoid(u.initialize(QString(), server.baseUrl())));
  EXPECT_TRUE(settle(u.checkForUpdates()).failure) << "not initialised";
  // The updater is dropped at once; what counts is that a successful initialisation leaves the
  // packages folder behind.
  makeUpdater();
  EXPECT_TRUE(QFileInfo(packages.path() + QStringLiteral("/store")).isDir());
}

TEST_F(FeedUpdaterTest, LatestUpdateIsTheNewestFullReleaseAboveTheRunningOne) {
  auto u = makeUpdater();
  // Against the running 1.1.0, the 1.0.0 entry is too old, 1.3.0 is only a delta and the 9.0.0
  // file name climbs out of the folder. That leaves 1.2.0 and 1.2.1-beta.1, and the beta wins
  // because 1.2.1-beta.1 sorts above 1.2.0. Its lower-case "full" also shows that the type is
  // matched without regard to case.
  server.set(feedPath(), test::feedJson({{QStringLiteral("1.0.0"), QStringLiteral("Full"), QStringLiteral("old.tar.gz"), QStringLiteral("aa")},
                                         {QStringLiteral("1.3.0"), QStringLiteral("Delta"), QStringLiteral("d.tar.gz"), QStringLiteral("bb")},
                                         {QStringLiteral("1.2.0"), QStringLiteral("Full"), QStringLiteral("a.tar.gz"), QStringLiteral("cc")},
                                         {QStringLiteral("1.2.1-beta.1"), QStringLiteral("full"), QStringLiteral("b.tar.gz"), QStringLiteral("dd")},
                                         {QStringLiteral("9.0.0"), QStringLiteral("Full"), QStringLiteral("../escape.tar.gz"), QStringLiteral("ee")}}));
  auto latest = settle(u->checkForUpdates());
  ASSERT_TRUE(latest.value);
  EXPECT_EQ(*latest.value, (UpdateInfo{QStringLiteral("1.2.1-beta.1"), QStringLiteral("dd"), QStringLiteral("b.tar.gz"), 0}));

  server.set(feedPath(), test::feedJson({{QStringLiteral("1.1.0"), QStringLiteral("Full"), QStringLiteral("same.tar.gz"), QStringLiteral("aa")}}));
  auto none = settle(u->checkForUpdates());
  // Two layers are checked: the outer value says that the check succeeded, the inner optional that
  // it found no update.
  ASSERT_TRUE(none.value);
  EXPECT_FALSE(none.value->has_value()) << "nothing above the running version";

  // A server error has to surface as a failure, so it cannot be mistaken for being up to date.
  server.set(feedPath(), test::LocalHttpServer::Response{503, {}, false});
  auto down = settle(u->checkForUpdates());
  ASSERT_TRUE(down.failure);
  EXPECT_EQ(down.failure->message(), feedUrl() + QStringLiteral(" respondio 503"));
}

TEST_F(FeedUpdaterTest, DownloadsIntoThePackagesFolderOnlyWhatHasTheChannelsHash) {
  auto u = makeUpdater();
  server.set(QLatin1Char('/') + fileName, package);
  // The hash is given in upper case to show that the comparison ignores case.
  const UpdateInfo info{version, packageSha.toUpper(), fileName, package.size()};
  auto [seen, failure] = download(*u, info);
  EXPECT_FALSE(failure);
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.last(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  const QString stored = packages.path() + QStringLiteral("/store/") + fileName;
  EXPECT_EQ(readFile(stored), package);

  // Already there with the right hash: not fetched again.
  const auto before = server.requested().size();
  EXPECT_FALSE(download(*u, info).second);
  EXPECT_EQ(server.requested().size(), before);

  // The server delivers this file without error, but its bytes do not hash to packageSha, so
  // neither the final file nor its .partial may remain.
  server.set(QStringLiteral("/other.tar.gz"), QByteArray("something else"));
  auto [_, wrong] = download(*u, UpdateInfo{version, packageSha, QStringLiteral("other.tar.gz"), 0});
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->message(), QStringLiteral("el paquete descargado no coincide con el sha256 del canal"));
  EXPECT_FALSE(QFile::exists(packages.path() + QStringLiteral("/store/other.tar.gz")));
  EXPECT_FALSE(QFile::exists(packages.path() + QStringLiteral("/store/other.tar.gz.partial")));

  auto [__, missing] = download(*u, UpdateInfo{version, packageSha, QStringLiteral("missing.tar.gz"), 0});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->message(), server.baseUrl() + QStringLiteral("missing.tar.gz respondio 404"));

  auto [___, escape] = download(*u, UpdateInfo{version, packageSha, QStringLiteral("../x.tar.gz"), 0});
  EXPECT_TRUE(escape);
}

TEST_F(FeedUpdaterTest, ApplyUnpacksOverTheInstallationAndStartsItAgain) {
  // The new release, packed the way the publisher packs it.
  QTemporaryDir release;
  writeFile(release.filePath(QStringLiteral("Morvia")), "new program");
  writeFile(release.filePath(QStringLiteral("lib/libApp.so")), "new library");
  const QString archive = packages.path() + QStringLiteral("/store/") + fileName;
  QDir().mkpath(QFileInfo(archive).path());
  // With -C the entries are stored relative to the release folder, as Morvia and lib/libApp.so, so
  // they land at the same places under the installation.
  ASSERT_EQ(QProcess::execute(QStringLiteral("tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"), release.path(),
                                                      QStringLiteral("Morvia"), QStringLiteral("lib")}),
            0);
  // The archive records file times, so its bytes differ between runs and the hash has to be taken
  // from the file just made.
  const QString sha = *crypto::sha256HexOfFile(archive);
  writeFile(install.filePath(QStringLiteral("Morvia")), "old program");
  // Not part of the archive: it shows that unpacking replaces files one by one and leaves the rest
  // of the folder alone.
  writeFile(install.filePath(QStringLiteral("keep.conf")), "untouched");

  auto u = makeUpdater();
  auto future = u->applyUpdatesAndRestart(UpdateInfo{version, sha, fileName, 0});
  // The future is not expected to finish after a restart, so the quit callback is the signal to
  // wait for. Flushing events afterwards gives a wrongly finished future the chance to show itself
  // before it is checked.
  ASSERT_TRUE(test::waitUntil([&] { return quits == 1; }));
  test::flushEvents();
  EXPECT_FALSE(future.isFinished()) << "a restart never reports back";
  EXPECT_EQ(readFile(install.filePath(QStringLiteral("Morvia"))), "new program");
  EXPECT_EQ(readFile(install.filePath(QStringLiteral("lib/libApp.so"))), "new library");
  EXPECT_EQ(readFile(install.filePath(QStringLiteral("keep.conf"))), "untouched");
  EXPECT_FALSE(QFileInfo::exists(install.filePath(QStringLiteral(".morvia-update"))));
  ASSERT_EQ(launches.size(), 1);
  EXPECT_EQ(launches[0].first, install.filePath(QStringLiteral("Morvia")));
  EXPECT_EQ(launches[0].second, (QStringList{QStringLiteral("--perfil"), QStringLiteral("caja")}));
}

// Walks through the checks in the order apply meets them: no package on disk, a package whose hash
// differs, and a package with the right hash that tar cannot read. After all three the program
// must still be running, so nothing was launched and quit was not called.
TEST_F(FeedUpdaterTest, ApplyFailuresReportBack) {
  auto u = makeUpdater();
  auto missing = settleVoid(u->applyUpdatesAndRestart(UpdateInfo{version, packageSha, fileName, 0}));
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->message().startsWith(QStringLiteral("no se encontró el paquete")));

  writeFile(packages.path() + QStringLiteral("/store/") + fileName, "not a tar archive");
  auto changed = settleVoid(u->applyUpdatesAndRestart(UpdateInfo{version, packageSha, fileName, 0}));
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->message(), QStringLiteral("el paquete cambió después de verificarlo"));

  // Passing the hash of the junk bytes themselves gets past the hash check, so that unpacking is
  // the step that fails.
  auto unpack = settleVoid(u->applyUpdatesAndRestart(UpdateInfo{version, crypto::sha256Hex("not a tar archive"), fileName, 0}));
  ASSERT_TRUE(unpack);
  EXPECT_EQ(unpack->message(), QStringLiteral("no se pudo desempaquetar la actualización"));
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(launches.isEmpty());
}

}  // namespace
}  // namespace morvia
