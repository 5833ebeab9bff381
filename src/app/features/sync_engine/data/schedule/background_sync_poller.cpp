/*
 * Runs the pulls and then the outbox once a due time has passed, with tick() as the one gate for
 * both the timer and a return to the front. tick() goes on only with orgId_ set, the application
 * in front, no run in progress and nextDue_ reached. The end of a run, good or failed, moves
 * nextDue_ forward and frees busy_.
 */
#include "features/sync_engine/data/schedule/background_sync_poller.h"

#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "features/sync/domain/app_lifecycle.h"
#include "features/sync_engine/data/schedule/outbox_runner.h"
#include "features/sync_engine/data/schedule/sync_coordinator.h"

#include <QtCore/QDebug>

namespace morvia {

BackgroundSyncPoller::BackgroundSyncPoller(std::shared_ptr<SyncCoordinator> pulls, std::shared_ptr<OutboxRunner> outbox,
                                           std::shared_ptr<AppLifecycle> lifecycle, std::shared_ptr<Clock> clock)
    : pulls_(std::move(pulls)), outbox_(std::move(outbox)), lifecycle_(std::move(lifecycle)), clock_(std::move(clock)) {}

BackgroundSyncPoller::~BackgroundSyncPoller() { stop(); }

void BackgroundSyncPoller::start(const QString& orgId) {
  // Starting again replaces the earlier timer and subscription, so a second start does not leave
  // two tickers.
  stop();
  orgId_ = orgId;
  paused_ = false;
  nextDue_ = clock_->now().addMSecs(kIntervalMs);
  timer_ = clock_->every(kTickMs, this, [this] { tick(); });
  lifecycleSubscription_ = lifecycle_->changes().listen(this, [this](const AppLifecycleState& state) {
    paused_ = state != AppLifecycleState::resumed;
    // If the due time passed while paused, say due at 10:20 and resumed at 10:30, the run starts
    // here instead of waiting for a tick.
    if (!paused_) tick();
  });
}

void BackgroundSyncPoller::stop() {
  timer_.cancel();
  lifecycleSubscription_.cancel();
  nextDue_.reset();
  orgId_.reset();
  paused_ = false;
  busy_ = false;
}

void BackgroundSyncPoller::tick() {
  if (!orgId_ || paused_ || busy_) return;
  if (nextDue_ && clock_->now() < *nextDue_) return;
  busy_ = true;
  const QString orgId = *orgId_;
  // A pull that fails, even by throwing, does not keep the ones after it from running,
  // and its light says so until a later run succeeds.
  QFuture<void> pulled = pulls_->pullAll(orgId);
  auto outbox = [this] { return outbox_->run(); };
  // Both outcomes of the pulls lead to the outbox, so local work is pushed even when they failed.
  QFuture<void> run = thenOnUi(std::move(pulled), this, outbox, [this, outbox](const Failure& failure) {
    qWarning().noquote() << QStringLiteral("BackgroundSyncPoller: no se pudo anotar el estado: ") + failure.message();
    return outbox();
  });
  // Counted from the end of the run: one that lasts from 10:20 to 10:23 makes the next due at
  // 10:43.
  auto settle = [this] {
    nextDue_ = clock_->now().addMSecs(kIntervalMs);
    busy_ = false;
  };
  onUi(std::move(run), this, settle, [settle](const Failure& failure) {
    settle();
    // Nobody waits for a background run: its failure goes to the log.
    qWarning().noquote() << QStringLiteral("BackgroundSyncPoller: falló: ") + failure.message();
  });
}

}  // namespace morvia

namespace morvia {
const Provider<BackgroundSyncPoller> backgroundSyncPollerProvider{
    [](Scope& scope) {
      return std::make_shared<BackgroundSyncPoller>(scope.read(syncCoordinatorProvider), scope.read(outboxRunnerProvider),
                                                    scope.read(appLifecycleProvider), scope.read(clockProvider));
    },
    "backgroundSyncPollerProvider"};
}  // namespace morvia
