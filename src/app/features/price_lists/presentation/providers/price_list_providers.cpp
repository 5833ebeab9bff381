/*
 * Connects the price-list screens to the server and to the local catalogue. The gRPC client is
 * handed on as the abstract PriceListApi, which feeds two loaders: the organisation's lists and,
 * for one item, its prices in those lists. Both loaders are given the session and the same test of
 * the role's permissions.
 */
#include "features/price_lists/presentation/providers/price_list_providers.h"

#include "core/permissions/module_permissions.h"
#include "core/session/api_clients.h"
#include "database/database_providers.h"
#include "features/device/presentation/providers/device_providers.h"
#include "features/price_lists/data/price_list_catalog_source.h"
#include "features/price_lists/data/price_list_grpc_datasource.h"

namespace morvia {

const Provider<PriceListGrpcDatasource> priceListGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<PriceListGrpcDatasource>(scope.read(apiClientsProvider)); },
    "priceListGrpcDatasourceProvider"};

const Provider<PriceListApi> priceListApiProvider{
    [](Scope& scope) -> std::shared_ptr<PriceListApi> { return scope.read(priceListGrpcDatasourceProvider); },
    "priceListApiProvider"};

const Provider<PriceListCatalog> priceListCatalogSourceProvider{
    [](Scope& scope) -> std::shared_ptr<PriceListCatalog> {
      // The organisation is looked up when the source asks for it, so a change of session is
      // followed without building a new source. An empty id stands for no organisation, whether
      // the session has ended or its notifier has gone.
      std::weak_ptr<SessionNotifier> session = scope.read(sessionProvider);
      return std::make_shared<PriceListCatalogSource>(scope.read(db::appDatabaseProvider), [session] {
        const auto s = session.lock();
        const auto current = s ? s->session() : std::nullopt;
        return current ? current->orgId : QString();
      });
    },
    "priceListCatalogSourceProvider"};

namespace {
// The price lists and the prices in them belong to "catalog.prices": another role's
// pages (a product's data, a service's form) show no list price and ask none.
bool seesListPrices(const AuthSession& session) {
  return ModulePermissions::fromKeys(session.modules).allows(QStringLiteral("catalog.prices"));
}
}  // namespace

const Provider<PriceListsNotifier> priceListsProvider{
    [](Scope& scope) {
      std::shared_ptr<PriceListApi> api = scope.read(priceListApiProvider);
      // The loader shares ownership of the api, so a later reload still finds it alive.
      return std::make_shared<PriceListsNotifier>(scope.read(sessionProvider), [api] { return api->listPriceLists(); },
                                                  seesListPrices);
    },
    "priceListsProvider"};

const FamilyProvider<ItemListPricesNotifier, PriceItemRef> itemListPricesProvider{
    [](Scope& scope, const PriceItemRef& ref) {
      std::shared_ptr<PriceListApi> api = scope.read(priceListApiProvider);
      // The item's reference is copied into the loader, which may run again long after this
      // function has returned.
      return std::make_shared<ItemListPricesNotifier>(scope.read(sessionProvider),
                                                      [api, ref] { return api->listItemPrices(ref); }, seesListPrices);
    },
    "itemListPricesProvider"};

}  // namespace morvia
