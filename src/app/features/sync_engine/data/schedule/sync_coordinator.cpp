/*
 * Runs an organisation's pulls as one chain of futures, each link started from the callback of the
 * link before. pullAll walks the runner's syncables twice, first for the entities that
 * isIssuingEntity accepts and then for the rest, with the reference data between the two walks. A
 * boolean carried along the chain gathers the failures of each part and is stored at its end as
 * that part's status light. runOnStartup adds the outbox after the pulls.
 */
#include "features/sync_engine/data/schedule/sync_coordinator.h"

#include "core/providers/future_steps.h"
#include "platform/ready_future.h"
#include "database/app_database.h"
#include "database/daos/device_info_dao.h"
#include "database/database_providers.h"
#include "features/sync_engine/data/schedule/outbox_runner.h"
#include "features/sync_engine/data/schedule/reference_data_sync.h"
#include "features/sync_engine/domain/runner/sync_runner.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"

#include <QtCore/QDebug>

namespace morvia {

SyncCoordinator::SyncCoordinator(Deps deps) : deps_(std::move(deps)) {}

Future<void> SyncCoordinator::runOnStartup(const QString& orgId) {
  return thenOnUi(pullAll(orgId), this, [this] { return deps_.outbox->run(); });
}

Future<void> SyncCoordinator::pullAll(const QString& orgId) {
  QFuture<bool> issuing = pullFrom(orgId, 0, isIssuingEntity, true);
  // The reference data is pulled even when `pulled` is false; the two results are joined
  // afterwards, so a failure on either side marks the issuing light.
  QFuture<bool> referenced = thenOnUi(std::move(issuing), this, [this](bool pulled) {
    return thenOnUi(referenceFrom(0, true), this, [pulled](bool referenceOk) { return pulled && referenceOk; });
  });
  QFuture<void> issuingLit = thenOnUi(std::move(referenced), this, [this](bool ok) {
    return thenOnUi(deps_.database->appStatusDao().upsert(db::app_status::issuingSync, ok), this, [](qint64) {});
  });
  QFuture<bool> catalogue = thenOnUi(std::move(issuingLit), this, [this, orgId] {
    return pullFrom(orgId, 0, [](const QString& entity) { return !isIssuingEntity(entity); }, true);
  });
  return thenOnUi(std::move(catalogue), this, [this](bool ok) {
    return thenOnUi(deps_.database->appStatusDao().upsert(db::app_status::productSync, ok), this, [](qint64) {});
  });
}

// Walks the list by calling itself from each step's callback, so a walk has one pull in flight at
// a time. With entities A, B, C and `wanted` accepting A and C, index 0 runs A, the call with
// index 1 skips B and runs C, and the call with index 3 gives `allOk`.
Future<bool> SyncCoordinator::pullFrom(const QString& orgId, std::size_t index,
                                       std::function<bool(const QString&)> wanted, bool allOk) {
  const auto& syncables = deps_.runner->syncables();
  while (index < syncables.size() && !wanted(syncables[index]->entity())) ++index;
  if (index >= syncables.size()) return readyFuture(allOk);
  const auto syncable = syncables[index];
  return thenOnUi(deps_.runner->runStep(syncable, orgId), this,
                  [this, orgId, index, wanted, allOk, syncable](const SyncOutcome& outcome) {
                    if (!outcome.ok())
                      qDebug().noquote() << QStringLiteral("[Sync] falló la descarga de ") + syncable->entity() +
                                                QStringLiteral(": ") + *outcome.error;
                    // Joined with the earlier result, so a later success does not hide a failure.
                    return pullFrom(orgId, index + 1, wanted, allOk && outcome.ok());
                  });
}

Future<bool> SyncCoordinator::referenceFrom(std::size_t index, bool allOk) {
  if (index >= deps_.referenceData.size()) return readyFuture(allOk);
  return thenOnUi(deps_.referenceData[index]->syncTold(), this,
                  [this, index, allOk](bool ok) { return referenceFrom(index + 1, allOk && ok); });
}

const Provider<SyncCoordinator> syncCoordinatorProvider{
    [](Scope& scope) {
      SyncCoordinator::Deps deps;
      deps.runner = scope.read(syncRunnerProvider);
      deps.database = scope.read(db::appDatabaseProvider);
      deps.referenceData = {scope.read(parametersSyncServiceProvider), scope.read(paymentKindsSyncServiceProvider),
                            scope.read(citiesSyncServiceProvider), scope.read(actecoSyncServiceProvider)};
      deps.outbox = scope.read(outboxRunnerProvider);
      return std::make_shared<SyncCoordinator>(std::move(deps));
    },
    "syncCoordinatorProvider"};

}  // namespace morvia
