/*
 * Chains three pushes so that each starts after the one before has finished, which keeps their
 * order fixed without a lock. A failure travels down the chain to the caller unless a step
 * recovers from it, as the signing does.
 */
#include "features/sync_engine/data/schedule/outbox_runner.h"

#include "core/providers/future_steps.h"
#include "features/dte/domain/dte_services.h"
#include "features/sync/domain/sale_sync_services.h"

#include <QtCore/QDebug>

namespace morvia {

OutboxRunner::OutboxRunner(std::shared_ptr<CashSessionSyncService> cashSessions,
                           std::shared_ptr<DteOutboxService> taxDocuments, std::shared_ptr<SaleSyncNotifier> sales)
    : cashSessions_(std::move(cashSessions)), taxDocuments_(std::move(taxDocuments)), sales_(std::move(sales)) {}

Future<void> OutboxRunner::run() {
  QFuture<void> signedDocs = thenOnUi(attempt([this] { return cashSessions_->syncPending(); }), this, [this] {
    // Turning the failure into a normal end lets the sales go up even when the signing failed.
    return recoverOnUi(attempt([this] { return taxDocuments_->signPending(); }), this, [](const Failure& failure) {
      qDebug().noquote() << QStringLiteral("OutboxRunner: firma de DTE pendientes falló: ") + failure.message();
    });
  });
  // SaleSyncNotifierImpl returns at once if a sales run is already going, so this run can end
  // before that upload does.
  return thenOnUi(std::move(signedDocs), this, [this] { return sales_->sync(); });
}

const Provider<OutboxRunner> outboxRunnerProvider{
    [](Scope& scope) {
      return std::make_shared<OutboxRunner>(scope.read(cashSessionSyncServiceProvider),
                                            scope.read(dteOutboxServiceProvider), scope.read(saleSyncNotifierProvider));
    },
    "outboxRunnerProvider"};

}  // namespace morvia
