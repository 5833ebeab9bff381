#include "features/sync_engine/data/schedule/sync_coordinator.h"

#include "core/providers/future_steps.h"
#include "database/app_database.h"
#include "database/daos/device_info_dao.h"
#include "database/database_providers.h"
#include "features/sync_engine/data/schedule/outbox_runner.h"
#include "features/sync_engine/data/schedule/reference_data_sync.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"

namespace morvia {

namespace {
const QString kCoordinatorProductsEntity = QStringLiteral("products");
}

SyncCoordinator::SyncCoordinator(Deps deps) : deps_(std::move(deps)) {}

Future<void> SyncCoordinator::runOnStartup(const QString& orgId) {
  QFuture<void> pulled = pullFrom(orgId, 0);
  QFuture<void> referenced = thenOnUi(std::move(pulled), this, [this] { return referenceFrom(0); });
  return thenOnUi(std::move(referenced), this, [this] { return deps_.outbox->run(); });
}

Future<void> SyncCoordinator::pullFrom(const QString& orgId, std::size_t index) {
  const auto& syncables = deps_.runner->syncables();
  if (index >= syncables.size()) return readyFuture();
  const auto syncable = syncables[index];
  return thenOnUi(deps_.runner->run(syncable, orgId), this,
                  [this, orgId, index, syncable](SyncOutcome outcome) -> Future<void> {
                    QFuture<void> light = readyFuture();
                    if (syncable->entity() == kCoordinatorProductsEntity)
                      light = thenOnUi(deps_.database->appStatusDao().upsert(db::app_status::productSync, outcome.ok()),
                                       this, [](qint64) {});
                    return thenOnUi(std::move(light), this, [this, orgId, index] { return pullFrom(orgId, index + 1); });
                  });
}

Future<void> SyncCoordinator::referenceFrom(std::size_t index) {
  if (index >= deps_.referenceData.size()) return readyFuture();
  return thenOnUi(deps_.referenceData[index]->sync(), this, [this, index] { return referenceFrom(index + 1); });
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
