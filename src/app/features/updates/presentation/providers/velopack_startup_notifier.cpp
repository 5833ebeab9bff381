#include "features/updates/presentation/providers/velopack_startup_notifier.h"

#include "core/diagnostics/boot_marker.h"
#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"

#include <QtCore/QDebug>

namespace morvia {

VelopackStartupNotifier::VelopackStartupNotifier(std::shared_ptr<Updater> updater, std::shared_ptr<ReleaseFeedGuard> guard,
                                                 std::shared_ptr<Clock> clock, QObject* parent)
    : Notifier<StartupUpdateState>(StartupUpdateState::checking(), parent),
      updater_(std::move(updater)),
      guard_(std::move(guard)),
      clock_(std::move(clock)) {
  QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
}

VelopackStartupNotifier::~VelopackStartupNotifier() {
  queryTimer_.cancel();
  download_.cancel();
}

void VelopackStartupNotifier::run() {
  if (!guard_->hasPinnedKeys()) {
    pass(QStringLiteral("no hay claves pinneadas en ") + QLatin1String(kFeedSigningKeysSource) +
         QStringLiteral(": sin verificación no se actualiza"));
    return;
  }
  BootMarker::phase(QStringLiteral("update_check"));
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
        if (!update) {
          pass(std::nullopt);
          return;
        }
        verifyFeed(*update);
      },
      [this, settled](const Failure& f) {
        if (*settled) return;
        *settled = true;
        queryTimer_.cancel();
        fail(f);
      });
}

void VelopackStartupNotifier::verifyFeed(const UpdateInfo& update) {
  setState(StartupUpdateState::verifying(QStringLiteral("comprobando la firma del canal")));
  onUi(
      guard_->fetchAndVerify(), this,
      [this, update](const VerifiedFeed& feed) {
        if (done()) return;
        const auto asset = feed.fullFor(update.version);
        if (!asset) {
          fail(FeedTrustException(QStringLiteral("el índice firmado no declara un paquete Full para ") + update.version));
          return;
        }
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
  download_ = updater_->downloadUpdates(update).listen(
      this,
      [this, update](const int& percent) {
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
  setState(StartupUpdateState::installing(update.version));
  onUi(
      updater_->applyUpdatesAndRestart(update), this,
      [this] { pass(QStringLiteral("updateAndRestart() volvió sin reiniciar: no se aplicó")); },
      [this](const Failure& f) { fail(f); });
}

void VelopackStartupNotifier::fail(const Failure& failure) {
  if (FeedTrustException::is(failure)) {
    pass(QStringLiteral("confianza: ") + failure.message());
    return;
  }
  pass(failure.detail().isEmpty() ? failure.message() : failure.message() + QStringLiteral(": ") + failure.detail());
}

void VelopackStartupNotifier::pass(std::optional<QString> reason) {
  if (done()) return;
  if (reason) qDebug().noquote() << QStringLiteral("startup update: se continúa sin actualizar. Motivo: ") + *reason;
  setState(StartupUpdateState::passthrough(std::move(reason)));
}

std::shared_ptr<VelopackStartupNotifier> makeStartupUpdateNotifier(Scope& scope) {
  return std::make_shared<VelopackStartupNotifier>(scope.read(updaterProvider), scope.read(releaseFeedGuardProvider),
                                                   scope.read(clockProvider));
}

}  // namespace morvia
