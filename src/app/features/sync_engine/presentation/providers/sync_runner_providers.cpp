#include "features/sync_engine/presentation/providers/sync_runner_providers.h"

#include "core/providers/core_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/session/api_clients.h"
#include "database/database_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "core/security/security_providers.h"
#include "features/dte/data/datasources/sii_grpc_datasource.h"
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
      return std::make_shared<SyncRegistry>(SyncRegistry{
          makeBrandsSyncable(deps),
          makeProductsSyncable(deps),
          makeServicesSyncable(deps),
          makeCustomersSyncable(deps),
          makePromotionsSyncable(deps),
          std::make_shared<PriceListSyncable>(deps.clients, deps.database, scope.read(deviceInfoLocalProvider),
                                              deps.clock, deps.preferences),
          std::make_shared<OrgConfigSyncable>(deps.clients, deps.database, deps.clock, deps.preferences),
          std::make_shared<CertSyncable>(scope.read(siiGrpcDatasourceProvider), deps.database,
                                         scope.read(signingMaterialVaultProvider), scope.read(deviceInfoLocalProvider),
                                         deps.clock, deps.preferences),
      });
    },
    "syncRegistryProvider"};

const Provider<EntityEffects> entityEffectsProvider{[](Scope&) { return std::make_shared<EntityEffects>(); },
                                                    "entityEffectsProvider"};

const Provider<EntityVersionsStore> entityVersionsStoreProvider{
    [](Scope& scope) { return std::make_shared<EntityVersionsStore>(*scope.read(preferencesServiceProvider)); },
    "entityVersionsStoreProvider"};

const Provider<SyncRunner> syncRunnerProvider{
    [](Scope& scope) {
      return std::make_shared<SyncRunner>(*scope.read(syncRegistryProvider), *scope.read(entityEffectsProvider),
                                          scope.read(entityVersionsStoreProvider),
                                          scope.read(productsReplicaVersionProvider));
    },
    "syncRunnerProvider"};

}  // namespace morvia
