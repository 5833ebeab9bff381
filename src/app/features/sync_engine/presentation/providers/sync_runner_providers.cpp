#include "features/sync_engine/presentation/providers/sync_runner_providers.h"

#include "core/providers/preferences_provider.h"
#include "features/sync_engine/data/stores/entity_versions_store.h"

namespace morvia {

const Provider<SyncRegistry> syncRegistryProvider{[](Scope&) { return std::make_shared<SyncRegistry>(); },
                                                  "syncRegistryProvider"};

const Provider<EntityEffects> entityEffectsProvider{[](Scope&) { return std::make_shared<EntityEffects>(); },
                                                    "entityEffectsProvider"};

const Provider<ProductsReplicaVersion> productsReplicaVersionProvider{
    [](Scope&) { return std::make_shared<ProductsReplicaVersion>(0); }, "productsReplicaVersionProvider"};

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
