/*
 * Keeps the flag wasOffline_, fed by the monitor's changes and by one check made at the start, and
 * runs the outbox when an online change finds it set. A reported change outranks the check,
 * whichever arrives first.
 */
#include "features/sync_engine/data/schedule/connectivity_sync_trigger.h"

#include "core/providers/on_ui.h"
#include "features/sync/domain/connectivity.h"
#include "features/sync_engine/data/schedule/outbox_runner.h"

#include <QtCore/QDebug>

namespace morvia {

ConnectivitySyncTrigger::ConnectivitySyncTrigger(std::shared_ptr<ConnectivityMonitor> monitor,
                                                 std::shared_ptr<OutboxRunner> outbox)
    : monitor_(std::move(monitor)), outbox_(std::move(outbox)) {}

void ConnectivitySyncTrigger::start(const QString& orgId) {
  stop();
  orgId_ = orgId;
  const int generation = ++generation_;
  subscription_ = monitor_->changes().listen(this, [this](const ConnectivityResult& result) {
    changeSeen_ = true;
    if (isOfflineResult(result)) {
      wasOffline_ = true;
      return;
    }
    if (wasOffline_ && orgId_) {
      // Cleared before the run, so two online changes after one outage start the outbox once.
      wasOffline_ = false;
      onUi(outbox_->run(), this, [] {}, [](const Failure& failure) {
        qDebug().noquote() << QStringLiteral("ConnectivitySyncTrigger: outbox falló: ") + failure.message();
      });
    }
  });
  onUi(
      monitor_->checkConnectivity(), this,
      [this, generation](const ConnectivityResult& result) {
        // Without this test, a late online answer could erase an offline state reported meanwhile,
        // and the return of the network would go unnoticed.
        if (generation != generation_ || changeSeen_) return;
        wasOffline_ = isOfflineResult(result);
      },
      // Not knowing, the trigger waits for the monitor's next change.
      reportFailure(QStringLiteral("[Sync] comprobación de la conexión")));
}

void ConnectivitySyncTrigger::stop() {
  subscription_.cancel();
  // A check still unanswered at the stop no longer matches and leaves the flags alone.
  ++generation_;
  orgId_.reset();
  wasOffline_ = false;
  changeSeen_ = false;
}

const Provider<ConnectivitySyncTrigger> connectivitySyncTriggerProvider{
    [](Scope& scope) {
      return std::make_shared<ConnectivitySyncTrigger>(scope.read(connectivityMonitorProvider),
                                                       scope.read(outboxRunnerProvider));
    },
    "connectivitySyncTriggerProvider"};

}  // namespace morvia
