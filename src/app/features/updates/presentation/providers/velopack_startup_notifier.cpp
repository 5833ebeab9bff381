/*
 * Runs the startup update as a chain of asynchronous steps: ask the channel, compare with the
 * remembered version, verify the signed feed, download, verify the package, record the version,
 * apply. Each step starts the next from its success callback, and every way out without a restart
 * ends in pass(), often through fail(). The steps share the notifier's state and two timers. A
 * time limit does not take back futures already pending, so their callbacks check done() before
 * they move on.
 */
#include "features/updates/presentation/providers/velopack_startup_notifier.h"

#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/boot_marker.h"
#include "core/diagnostics/private_files.h"
#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"

#include "features/updates/data/http_get.h"
#include "features/updates/domain/release_version.h"
#include "platform/background_pool.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace morvia {

VelopackStartupNotifier::VelopackStartupNotifier(std::shared_ptr<Updater> updater, std::shared_ptr<ReleaseFeedGuard> guard,
                                                 std::shared_ptr<Clock> clock, qint64 overallLimitMs, QObject* parent)
    : Notifier<StartupUpdateState>(StartupUpdateState::checking(), parent),
      updater_(std::move(updater)),
      guard_(std::move(guard)),
      clock_(std::move(clock)),
      overallLimitMs_(overallLimitMs) {
  // Queued, so run() starts from the event loop after the constructor has returned. Callers can
  // connect first and do not miss an early change to Passthrough.
  QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
}

VelopackStartupNotifier::~VelopackStartupNotifier() {
  queryTimer_.cancel();
  overallTimer_.cancel();
  // With the subscription gone nobody listens to the download any more, which lets the updater
  // abort it.
  download_.cancel();
}

QString VelopackStartupNotifier::appliedVersionFile() {
  return supportDirectory() + QStringLiteral("/update.applied");
}

namespace {
// The version last applied, or the empty text. Runs on a worker thread.
QString readAppliedVersion(const QString& file) {
  QFile f(file);
  // A missing or unreadable file gives the empty text, which offered() takes as no earlier
  // attempt. At most 64 bytes are read, so a damaged file cannot bring in a long text.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.read(64)).trimmed();
}
// Runs on a worker thread; false when the version could not be kept.
bool writeAppliedVersion(const QString& file, const QString& version) {
  if (!makePrivateFolder(QFileInfo(file).absolutePath())) return false;
  // QSaveFile replaces the target only on commit(), so a crash midway leaves the earlier version
  // in place. The result of write() needs no check of its own because commit() fails after a write
  // error. Permissions that cannot be set also count as not kept.
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(version.toUtf8());
  return f.commit() && QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
}  // namespace

void VelopackStartupNotifier::run() {
  // Without a pinned key no signature can be verified, so the run ends before a timer starts or
  // the channel is asked.
  if (!guard_->hasPinnedKeys()) {
    pass(QStringLiteral("no hay claves pinneadas en ") + QLatin1String(kFeedSigningKeysSource) +
         QStringLiteral(": sin verificación no se actualiza"));
    return;
  }
  BootMarker::phase(QStringLiteral("update_check"));
  // Started before the query so that it spans the query, both checks and the download. The test
  // for Installing keeps a late limit from declaring Passthrough while a package is being applied.
  overallTimer_ = clock_->after(overallLimitMs_, this, [this] {
    if (done() || state().kind == StartupUpdateState::Kind::Installing) return;
    download_.cancel();  // the updater aborts a download no one listens to
    pass(QStringLiteral("la actualización no terminó en ") + formatLimit(overallLimitMs_));
  });
  // Whichever comes first, the channel's answer or the limit, decides; the other is ignored.
  auto settled = std::make_shared<bool>(false);
  queryTimer_ = clock_->after(kChannelQueryLimitMs, this, [this, settled] {
    if (*settled) return;
    *settled = true;
    pass(QStringLiteral("la consulta al canal no respondió en 10s"));
  });
  onUi(
      updater_->checkForUpdates(), this,
      [this, settled](const std::optional<UpdateInfo>& update) {
        if (*settled) return;
        *settled = true;
        queryTimer_.cancel();
        // No newer release is an ordinary outcome: it passes without a reason, so pass() prints
        // nothing.
        if (!update) {
          overallTimer_.cancel();
          pass(std::nullopt);
          return;
        }
        offered(*update);
      },
      [this, settled](const Failure& f) {
        if (*settled) return;
        *settled = true;
        queryTimer_.cancel();
        fail(f);
      });
}

void VelopackStartupNotifier::offered(const UpdateInfo& update) {
  onUi(
      QtConcurrent::run(backgroundPool(), readAppliedVersion, appliedVersionFile()), this,
      [this, update](const QString& applied) {
        if (done()) return;
        // With 1.5.0 remembered, an offer of 1.5.0 or 1.4.9 stops here and 1.5.1 goes on.
        if (!applied.isEmpty() && compareReleaseVersions(update.version, applied) <= 0) {
          const QString why = QStringLiteral("la versión ") + clippedOutsideText(applied, 40) +
                              QStringLiteral(" ya se aplicó y el programa no quedó en ella: no se aplica de nuevo");
          AppLogger::warn(QStringLiteral("update"), why);
          pass(why);
          return;
        }
        verifyFeed(update);
      },
      [this, update](const Failure&) {
        // When the background read itself fails, the run continues as if no version were
        // remembered. The signature and package checks still lie ahead.
        if (!done()) verifyFeed(update);
      });
}

void VelopackStartupNotifier::verifyFeed(const UpdateInfo& update) {
  setState(StartupUpdateState::verifying(QStringLiteral("comprobando la firma del canal")));
  onUi(
      guard_->fetchAndVerify(), this,
      [this, update](const VerifiedFeed& feed) {
        if (done()) return;
        // The channel's answer is not enough: the signed feed must itself list a full package of
        // the offered version.
        const auto asset = feed.fullFor(update.version);
        if (!asset) {
          fail(FeedTrustException(QStringLiteral("el índice firmado no declara un paquete Full para ") + update.version));
          return;
        }
        // The updater downloads by `update`, while the finished file is checked against `asset`,
        // so both must name the same hash. Lower-casing both sides keeps a difference in hex case
        // from counting as a mismatch.
        if (asset->sha256.toLower() != update.sha256.toLower()) {
          fail(FeedTrustException(QStringLiteral("el sha256 firmado no coincide con el que se leyó del canal.\n  firmado: ") +
                                  asset->sha256 + QStringLiteral("\n  canal  : ") + update.sha256));
          return;
        }
        download(update, *asset);
      },
      [this](const Failure& f) { fail(f); });
}

void VelopackStartupNotifier::download(const UpdateInfo& update, const FeedAsset& asset) {
  BootMarker::phase(QStringLiteral("update_download"));
  setState(StartupUpdateState::downloading(update.version, 0));
  // The subscription is kept so that the overall limit and the destructor can cancel it. `asset`
  // is captured for the end of the stream, because the package check needs the signed values.
  download_ = updater_->downloadUpdates(update).listen(
      this,
      [this, update](const int& percent) {
        // A percentage arriving after the limit must not replace Passthrough, which is final.
        if (!done()) setState(StartupUpdateState::downloading(update.version, percent));
      },
      [this](const Failure& f) {
        download_.cancel();
        fail(f);
      },
      [this, update, asset] {
        if (!done()) verifyPackage(update, asset);
      });
}

// Goes back to Verifying, this time for the file on disk. A matching hash is the one way into
// install().
void VelopackStartupNotifier::verifyPackage(const UpdateInfo& update, const FeedAsset& asset) {
  setState(StartupUpdateState::verifying(QStringLiteral("comprobando el paquete descargado")));
  onUi(
      guard_->verifyDownloadedPackage(asset), this,
      [this, update] {
        if (!done()) install(update);
      },
      [this](const Failure& f) { fail(f); });
}

void VelopackStartupNotifier::install(const UpdateInfo& update) {
  BootMarker::phase(QStringLiteral("update_install"));
  // Stopped before the state changes, so the limit cannot cut into the installation. From here on
  // this class sets no time limit.
  overallTimer_.cancel();
  setState(StartupUpdateState::installing(update.version));
  // Remembered before anything is unpacked: a restart that comes back still below this
  // version must not apply it again.
  onUi(
      QtConcurrent::run(backgroundPool(), writeAppliedVersion, appliedVersionFile(), update.version), this,
      [this, update](bool kept) {
        if (done()) return;
        // Without the record a later start could not recognise an attempt that changed nothing and
        // might restart again and again, so the package is not applied.
        if (!kept) {
          pass(QStringLiteral("no se pudo recordar la versión a aplicar en ") + appliedVersionFile() +
               QStringLiteral(": no se aplica"));
          return;
        }
        apply(update);
      },
      [this](const Failure& f) { fail(f); });
}

// Either callback means the program is still running, so both lead to Passthrough and the
// application opens.
void VelopackStartupNotifier::apply(const UpdateInfo& update) {
  onUi(
      updater_->applyUpdatesAndRestart(update), this,
      [this] { pass(QStringLiteral("updateAndRestart() volvió sin reiniciar: no se aplicó")); },
      [this](const Failure& f) { fail(f); });
}

// Turns a failure into a reason. Trust failures get their own prefix, which sets them apart from
// download or disk failures in the output; the others add their detail when there is one.
void VelopackStartupNotifier::fail(const Failure& failure) {
  if (FeedTrustException::is(failure)) {
    pass(QStringLiteral("confianza: ") + failure.message());
    return;
  }
  pass(failure.detail().isEmpty() ? failure.message() : failure.message() + QStringLiteral(": ") + failure.detail());
}

// The first call wins. A failure that arrives after a time limit has passed is dropped here, which
// is why callers may use fail() without asking done() first. The reason is clipped before it is
// printed or stored, since it can hold text from the feed or the channel.
void VelopackStartupNotifier::pass(std::optional<QString> reason) {
  if (done()) return;
  if (reason) reason = clippedOutsideText(*reason, kMaxReasonChars);
  overallTimer_.cancel();
  if (reason) qDebug().noquote() << QStringLiteral("startup update: se continúa sin actualizar. Motivo: ") + *reason;
  setState(StartupUpdateState::passthrough(std::move(reason)));
}

std::shared_ptr<VelopackStartupNotifier> makeStartupUpdateNotifier(Scope& scope) {
  return std::make_shared<VelopackStartupNotifier>(scope.read(updaterProvider), scope.read(releaseFeedGuardProvider),
                                                   scope.read(clockProvider));
}

}  // namespace morvia
