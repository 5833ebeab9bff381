#pragma once
// The organisation's stores in the server's order, shared by every screen that lists
// them (users, price lists, stores). Empty without an organisation; fetched again when
// the organisation changes, by whoever changes a store (reload()), and by the next
// screen that shows it after a failed fetch (ensureLoaded()).
#include "features/device/data/datasources/store_grpc_datasource.h"
#include "features/device/presentation/providers/device_providers.h"
#include "features/device/presentation/providers/loaded_value_notifier.h"

namespace morvia {

using OrgStoresNotifier = LoadedValueNotifier<QList<StoreEntity>>;

inline const Provider<OrgStoresNotifier> orgStoresProvider{
    [](Scope& scope) {
      std::shared_ptr<StoreGrpcDatasource> stores = scope.read(storeGrpcProvider);
      return std::make_shared<OrgStoresNotifier>(scope.read(sessionProvider), [stores] { return stores->getStoresByOrg(); });
    },
    "orgStoresProvider"};

}  // namespace morvia
