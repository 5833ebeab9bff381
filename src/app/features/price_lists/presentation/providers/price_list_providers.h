#pragma once
// How the price-list screens reach the server and the local catalogue, and the values
// they share: the organisation's price lists and stores, and one item's list prices.
#include "core/providers/scope.h"
#include "features/device/presentation/providers/org_stores_provider.h"
#include "features/price_lists/domain/price_list_api.h"
#include "features/device/presentation/providers/loaded_value_notifier.h"

#include <QtCore/QList>

namespace morvia {

class PriceListGrpcDatasource;

using PriceListsNotifier = LoadedValueNotifier<QList<PriceListEntity>>;
using ItemListPricesNotifier = LoadedValueNotifier<QList<ItemListPriceEntity>>;

// The price-list service client.
extern const Provider<PriceListGrpcDatasource> priceListGrpcDatasourceProvider;
// What the screens and the editor call: the client above unless a test overrides it.
extern const Provider<PriceListApi> priceListApiProvider;
// The local catalogue as editor rows.
extern const Provider<PriceListCatalog> priceListCatalogSourceProvider;

// The organisation's price lists, in the server's order (empty without organisation).
extern const Provider<PriceListsNotifier> priceListsProvider;
// One item's price in each list that prices it.
extern const FamilyProvider<ItemListPricesNotifier, PriceItemRef> itemListPricesProvider;

}  // namespace morvia
