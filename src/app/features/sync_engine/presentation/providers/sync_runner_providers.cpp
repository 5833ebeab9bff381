#include "features/sync_engine/presentation/providers/sync_runner_providers.h"

#include "core/providers/core_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/session/api_clients.h"
#include "database/database_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "core/security/security_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "platform/ready_future.h"
#include "features/dte/data/datasources/sii_grpc_datasource.h"
#include "features/dte/domain/dte_services.h"
#include "features/sync_engine/data/pull/catalogue_syncables.h"
#include "features/sync_engine/data/pull/cert_syncable.h"
#include "features/sync_engine/data/pull/org_config_syncable.h"
#include "features/sync_engine/data/pull/price_list_syncable.h"
#include "features/sync_engine/data/stores/entity_versions_store.h"

namespace morvia {

const Provider<PullSlicing> pullSlicingProvider{[](Scope&) { return std::make_shared<PullSlicing>(); },
                                                "pullSlicingProvider"};

const Provider<SyncRegistry> syncRegistryProvider{
    [](Scope& scope) {
      const CatalogueSyncDeps deps{scope.read(apiClientsProvider), scope.read(db::appDatabaseProvider),
                                   scope.read(clockProvider), scope.read(preferencesServiceProvider),
                                   scope.read(pullSlicingProvider)};
      // What a sale needs to be issued comes first: on a new terminal the catalogue may
      // take minutes, and the counter sells from the part already written meanwhile.
      return std::make_shared<SyncRegistry>(SyncRegistry{
          std::make_shared<OrgConfigSyncable>(deps.clients, deps.database, deps.clock, deps.preferences),
          std::make_shared<CertSyncable>(scope.read(siiGrpcDatasourceProvider), deps.database,
                                         scope.read(signingMaterialVaultProvider), scope.read(deviceInfoLocalProvider),
                                         deps.clock, deps.preferences),
          makeBrandsSyncable(deps),
          makeProductsSyncable(deps),
          makeServicesSyncable(deps),
          makeCustomersSyncable(deps),
          makePromotionsSyncable(deps),
          std::make_shared<PriceListSyncable>(deps.clients, deps.database, scope.read(deviceInfoLocalProvider),
                                              deps.clock, deps.preferences),
      });
    },
    "syncRegistryProvider"};

bool isIssuingEntity(const QString& entity) {
  return entity == QLatin1String("org_config") || entity == QLatin1String("sii_cert");
}

const Provider<EntityEffects> entityEffectsProvider{[](Scope&) { return std::make_shared<EntityEffects>(); },
                                                    "entityEffectsProvider"};

const Provider<EntityVersionsStore> entityVersionsStoreProvider{
    [](Scope& scope) { return std::make_shared<EntityVersionsStore>(*scope.read(preferencesServiceProvider)); },
    "entityVersionsStoreProvider"};

const Provider<SyncRunner> syncRunnerProvider{
    [](Scope& scope) {
      auto runner = std::make_shared<SyncRunner>(*scope.read(syncRegistryProvider), *scope.read(entityEffectsProvider),
                                                 scope.read(entityVersionsStoreProvider),
                                                 scope.read(productsReplicaVersionProvider));
      // A boleta charged while the emitter's settings or signing material were missing was
      // left pending: it is signed as soon as they arrive, whichever pull brought them.
      // Manual facturas are not among what this signs: they go out when the cashier says.
      std::weak_ptr<DteOutboxService> documents = scope.read(dteOutboxServiceProvider);
      QObject* context = runner.get();
      runner->setAfterApplied([documents, context](const QString& entity, const QString&) {
        if (!isIssuingEntity(entity)) return;
        auto outbox = documents.lock();
        if (!outbox) return;
        // A signing run already under way read the emitter before this pull wrote it: the
        // call joins that run, so a second one, started once it ends, reads what came.
        auto again = [documents]() -> Future<void> {
          auto service = documents.lock();
          return service ? service->signPending() : Future<void>(readyFuture());
        };
        auto signedTwice = thenOnUi(
            attempt([&] { return outbox->signPending(); }), context, [again] { return again(); },
            [again](const Failure&) { return again(); });
        runUnawaited(std::move(signedTwice), context,
                     QStringLiteral("[Sync] firma de documentos pendientes tras recibir ") + entity, {});
      });
      return runner;
    },
    "syncRunnerProvider"};

}  // namespace morvia
