/*
 * Checks a release feed for a newer full package, downloads it, unpacks it over the installed
 * program and starts that program again. initialize stores the channel and base address from which
 * the feed and package URLs are built, so a check or a download before it fails at once. The
 * UpdateInfo found in the feed carries file name and hash through the later steps, and the install
 * hashes the file on disk again before unpacking. Slow work runs on the background pool or on a
 * thread per download, and its outcome comes back through onUi or signals to complete the promise
 * or stream.
 */
#include "features/updates/data/feed_updater.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/diagnostics/private_files.h"
#include "core/security/crypto.h"
#include "features/updates/data/http_get.h"
#include "features/updates/data/package_download.h"
#include "features/updates/data/release_feed_guard.h"
#include "features/updates/domain/release_version.h"
#include "platform/background_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <filesystem>
#include <system_error>

namespace morvia {

namespace {
namespace fs = std::filesystem;

// Created inside the install folder, so that moving the unpacked files normally stays within one
// file system; a rename cannot cross to another.
const QString kStagingName = QStringLiteral(".morvia-update");
// 10 * 60 * 1000 = 600000 ms, ten minutes; past that the unpacking counts as failed.
constexpr int kUnpackLimitMs = 10 * 60 * 1000;

QString withSlash(const QString& base) { return base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'); }

// Keeps the best candidate while walking the list. With 1.2.0 running and entries 1.1.0, 1.4.0,
// 1.3.0, the first is not above the running version, 1.4.0 becomes best and 1.3.0 does not beat
// it. On equal versions the earlier entry stays. Empty means there is nothing newer.
std::optional<UpdateInfo> newestFullAbove(const QByteArray& feed, const QString& currentVersion) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(feed, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw Failure(QStringLiteral("el canal de actualizaciones no entregó un JSON legible"), 0, error.errorString());
  std::optional<UpdateInfo> best;
  // A missing or non-array "Assets" reads as an empty array, so it means no update rather than a
  // failure. An item that is not an object reads as an empty one and falls out at the type test.
  for (const QJsonValue& item : doc.object().value(QLatin1String("Assets")).toArray()) {
    const QJsonObject o = item.toObject();
    if (o.value(QLatin1String("Type")).toString().compare(QLatin1String("full"), Qt::CaseInsensitive) != 0) continue;
    UpdateInfo info{o.value(QLatin1String("Version")).toString(), o.value(QLatin1String("SHA256")).toString(),
                    o.value(QLatin1String("FileName")).toString(),
                    static_cast<qint64>(o.value(QLatin1String("Size")).toDouble())};
    // The name is later joined to the base address and to the packages folder, so an entry whose
    // name could lead to another folder is skipped here.
    if (info.version.isEmpty() || !ReleaseFeedGuard::isPlainFileName(info.fileName)) continue;
    // Equal versions are dropped too: otherwise the running version would be offered again.
    if (compareReleaseVersions(info.version, currentVersion) <= 0) continue;
    if (!best || compareReleaseVersions(info.version, best->version) > 0) best = info;
  }
  return best;
}

// Moves every entry of `from` to the same relative place under `to`, replacing files by
// rename (the running program keeps its open files; the new ones take their names).
void moveTree(const fs::path& from, const fs::path& to) {
  // One error code serves the iterator, its increments and the file operations. Whichever sets it
  // ends the loop, and the check after the loop turns it into a Failure.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), from);
    const fs::path target = to / relative;
    // is_directory follows links, hence the second test: a link to a folder is moved as a link,
    // not recreated as a folder.
    if (it->is_directory() && !it->is_symlink()) {
      // The iterator yields a folder before its contents, so the parent exists by the time the
      // files in it are renamed. A folder that is already there is no error.
      fs::create_directories(target, ec);
      if (ec) break;
      continue;
    }
    // A file cannot take the place of a real folder. symlink_status does not follow links, so a
    // link to a folder is not caught here and is replaced by the rename.
    if (fs::is_directory(fs::symlink_status(target))) {
      ec = std::make_error_code(std::errc::is_a_directory);
      break;
    }
    fs::rename(it->path(), target, ec);
    if (ec) break;
  }
  if (ec) throw Failure(QStringLiteral("no se pudo instalar la actualización"), 0, QString::fromStdString(ec.message()));
}
}  // namespace

FeedUpdaterOptions FeedUpdaterOptions::forThisProcess() {
  FeedUpdaterOptions o;
  o.currentVersion = QStringLiteral(MORVIA_VERSION);
  o.packagesFolder = defaultPackagesFolder();
  o.installFolder = QCoreApplication::applicationDirPath();
  o.program = QCoreApplication::applicationFilePath();
  // The first argument is the program itself, which launch gets separately. The hook flags are
  // left out so that the restarted program does not receive them again.
  for (const QString& a : QCoreApplication::arguments().mid(1))
    if (!kUpdaterHookFlags.contains(a)) o.restartArguments.append(a);
  o.launch = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
  // exit only tells the event loop to end, so the code that calls quit still returns normally.
  o.quit = [] { QCoreApplication::exit(0); };
  return o;
}

// Also used by makeReleaseFeedGuard: the guard must look for packages in the same folder the
// updater downloads them to.
QString defaultPackagesFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/packages");
}

std::shared_ptr<Updater> makeDefaultUpdater(Scope& scope) {
  return std::make_shared<FeedUpdater>(FeedUpdaterOptions::forThisProcess(), scope.read(clockProvider));
}

Updater::~Updater() = default;

FeedUpdater::FeedUpdater(FeedUpdaterOptions options, std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), options_(std::move(options)), clock_(std::move(clock)) {}

// The threads are children of this object, and a QThread must not be destroyed while running, so
// each one is stopped and awaited before the base class deletes them. Pointers of threads already
// deleted have become null.
FeedUpdater::~FeedUpdater() {
  for (const auto& t : threads_) {
    if (!t) continue;
    t->quit();
    t->wait();
  }
}

// Base "x/app" and channel "beta" give "x/app/releases.beta.json", with or without a slash at the
// end of the base.
QString FeedUpdater::feedUrl() const {
  return withSlash(baseUrl_) + QStringLiteral("releases.") + channel_ + QStringLiteral(".json");
}

Future<void> FeedUpdater::initialize(const QString& channel, const QString& baseUrl) {
  const QUrl url(baseUrl);
  // A channel of blanks only is refused, but the trimming serves the test alone: the channel is
  // stored as given.
  if (channel.trimmed().isEmpty() || !url.isValid() ||
      (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
    return failedFuture<void>(Failure(QStringLiteral("canal o dirección de actualizaciones inválidos"), 0,
                                      channel + QLatin1Char(' ') + baseUrl));
  channel_ = channel;
  baseUrl_ = baseUrl;
  // Vouches for the channel and address only. The packages folder is still to be created on the
  // pool at this point, and its failure shows in the returned future.
  initialized_ = true;
  // Copied so that the worker does not reach into this object, which may be gone by then.
  const QString packages = options_.packagesFolder;
  return QtConcurrent::run(backgroundPool(), [packages] {
    if (!makePrivateFolder(packages))
      throw Failure(QStringLiteral("no se pudo crear la carpeta de paquetes"), 0, packages);
  });
}

Future<std::optional<UpdateInfo>> FeedUpdater::checkForUpdates() {
  if (!initialized_)
    return failedFuture<std::optional<UpdateInfo>>(Failure(QStringLiteral("el actualizador no está inicializado")));
  auto promise = std::make_shared<QPromise<std::optional<UpdateInfo>>>();
  promise->start();
  const QString current = options_.currentVersion;
  onUi(
      httpGetBytes(QUrl(feedUrl()), clock_, options_.stallLimitMs, this, options_.maxFeedBytes), this,
      [promise, current](const QByteArray& feed) {
        // newestFullAbove throws on unreadable JSON. Without the catch the exception would leave
        // the callback and finish would be skipped.
        try {
          promise->addResult(newestFullAbove(feed, current));
        } catch (...) {
          promise->setException(std::current_exception());
        }
        promise->finish();
      },
      [promise](const Failure& f) {
        promise->setException(std::make_exception_ptr(f));
        promise->finish();
      });
  return promise->future();
}

Stream<int> FeedUpdater::downloadUpdates(const UpdateInfo& update) {
  auto controller = std::make_shared<StreamController<int>>();
  Stream<int> stream = controller->stream();
  // Queued, so that the caller has the stream in hand and can listen before the error and the
  // close arrive.
  auto reportLater = [this, controller](const Failure& f) {
    QMetaObject::invokeMethod(this, [controller, f] { controller->addError(f); controller->close(); }, Qt::QueuedConnection);
  };
  if (!initialized_) {
    reportLater(Failure(QStringLiteral("el actualizador no está inicializado")));
    return stream;
  }
  if (!ReleaseFeedGuard::isPlainFileName(update.fileName)) {
    reportLater(Failure(QStringLiteral("el canal declara un paquete con un nombre inválido"), 0, update.fileName));
    return stream;
  }
  auto* thread = new QThread(this);
  auto* download = new PackageDownload(QUrl(withSlash(baseUrl_) + update.fileName),
                                       options_.packagesFolder + QLatin1Char('/') + update.fileName, update.sha256,
                                       options_.stallLimitMs);
  // Allowed only because the download was created without a parent: Qt does not move an object
  // that has one.
  download->moveToThread(thread);
  // The download now lives on the new thread, so start runs there and not on the caller's.
  connect(thread, &QThread::started, download, &PackageDownload::start);
  // A download whose listener is gone is aborted at its next progress report (or ends at
  // the stall limit when none comes).
  QPointer<PackageDownload> weakDownload(download);
  // With this object as receiver the lambda runs on its thread, so the controller is not touched
  // from the download's thread.
  connect(download, &PackageDownload::progress, this, [controller, weakDownload](int percent) {
    if (!controller->hasListeners()) {
      // Queued because the network reply belongs to the download's thread and must be aborted
      // there. The weak pointer covers a download that has already been deleted.
      if (weakDownload) QMetaObject::invokeMethod(weakDownload.data(), &PackageDownload::abort, Qt::QueuedConnection);
      return;
    }
    controller->add(percent);
  });
  // The error has to go in before the stream is closed. quit then ends the thread's event loop,
  // which sets off the two deletions below.
  connect(download, &PackageDownload::finished, this, [controller, thread](const QString& error, const QString& detail) {
    if (!error.isEmpty()) controller->addError(Failure(error, 0, detail));
    controller->close();
    thread->quit();
  });
  connect(thread, &QThread::finished, download, &QObject::deleteLater);
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  // Entries of deleted threads are null by now; dropping them keeps the list from growing with
  // each download.
  threads_.removeAll(nullptr);
  threads_.append(thread);
  thread->start();
  return stream;
}

void FeedUpdater::installPackage(const QString& package, const QString& sha256, const QString& installFolder) {
  QFile file(package);
  if (!file.exists()) throw Failure(QStringLiteral("no se encontró el paquete ") + package);
  // A file that cannot be read gives an empty optional, which equals no string, so it is refused
  // as well. The expected hash is lowercased because a feed may write it in capitals.
  if (crypto::sha256HexOfFile(package) != sha256.toLower())
    throw Failure(QStringLiteral("el paquete cambió después de verificarlo"), 0, package);

  const QString staging = installFolder + QLatin1Char('/') + kStagingName;
  // Leftovers of an interrupted run would otherwise be moved into the program's folder together
  // with the new files.
  QDir(staging).removeRecursively();
  if (!QDir().mkpath(staging)) throw Failure(QStringLiteral("no se pudo preparar la instalación"), 0, staging);
  // GNU tar keeps members inside the target folder (it strips leading "/" and refuses "..").
  QProcess tar;
  // Without --no-same-owner, tar running as root would give the files the owners recorded in the
  // archive.
  tar.start(QStringLiteral("tar"), {QStringLiteral("-xf"), package, QStringLiteral("-C"), staging, QStringLiteral("--no-same-owner")});
  const bool ran = tar.waitForFinished(kUnpackLimitMs);
  // `ran` is false when tar could not be started or exceeded the limit. The exit status is tested
  // as well, since the exit code means nothing after a crash.
  if (!ran || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0) {
    const QString why = QString::fromLocal8Bit(tar.readAllStandardError()).trimmed();
    QDir(staging).removeRecursively();
    throw Failure(QStringLiteral("no se pudo desempaquetar la actualización"), 0, why.isEmpty() ? tar.errorString() : why);
  }
  try {
    moveTree(fs::path(staging.toStdString()), fs::path(installFolder.toStdString()));
  } catch (...) {
    QDir(staging).removeRecursively();
    throw;
  }
  // moveTree recreates folders at the target and moves only what they hold, so the empty folders
  // are still here.
  QDir(staging).removeRecursively();
}

Future<void> FeedUpdater::applyUpdatesAndRestart(const UpdateInfo& update) {
  if (!ReleaseFeedGuard::isPlainFileName(update.fileName))
    return failedFuture<void>(Failure(QStringLiteral("el canal declara un paquete con un nombre inválido"), 0, update.fileName));
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  // Must be built like the target path in downloadUpdates, or the downloaded package would not be
  // found.
  const QString package = options_.packagesFolder + QLatin1Char('/') + update.fileName;
  const QString sha = update.sha256;
  const QString installFolder = options_.installFolder;
  onUi(
      QtConcurrent::run(backgroundPool(), [package, sha, installFolder] { installPackage(package, sha, installFolder); }), this,
      [this, promise] {
        // Started only after the files are in place, so that the new process loads the new
        // program. If it does not start, the future fails although the installation stays done.
        if (!options_.launch || !options_.launch(options_.program, options_.restartArguments)) {
          promise->setException(std::make_exception_ptr(
              Failure(QStringLiteral("se instaló la actualización pero no se pudo reiniciar la aplicación"), 0, options_.program)));
          promise->finish();
          return;
        }
        // A QPromise destroyed unfinished cancels its future; holding it here keeps the caller
        // waiting instead while the process ends.
        restarting_ = promise;
        if (options_.quit) options_.quit();
      },
      [promise](const Failure& f) {
        promise->setException(std::make_exception_ptr(f));
        promise->finish();
      });
  return promise->future();
}

}  // namespace morvia
