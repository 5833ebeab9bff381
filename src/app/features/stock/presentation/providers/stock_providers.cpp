/*
 * Connects the stock screens to the server client and supplies the values they share: a store's
 * locations, the terminal's store and organisation, and the units of weighed products. The
 * datasource is built once from the API clients and handed out as a StockRepository, which the
 * notifiers here receive. Creating a default location also drops the kept locations of that store,
 * so the next read includes it.
 */
#include "features/stock/presentation/providers/stock_providers.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "core/session/api_clients.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/database_providers.h"
#include "core/session/session_provider.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/stock/data/stock_grpc_datasource.h"
#include "features/stock/presentation/providers/locations_notifier.h"

namespace morvia {

StoreLocationsNotifier::StoreLocationsNotifier(std::shared_ptr<StockRepository> repository, const QString& storeId)
    : Notifier(AsyncValue<QList<LocationEntity>>::loading()) {
  if (storeId.isEmpty()) {
    setState(AsyncValue<QList<LocationEntity>>::data({}));
    return;
  }
  onUi(
      attempt([&] { return repository->listLocations(storeId, false); }), this,
      [this](QList<LocationEntity> locations) { setState(AsyncValue<QList<LocationEntity>>::data(std::move(locations))); },
      [this](const Failure& failure) { setState(AsyncValue<QList<LocationEntity>>::error(failure)); });
}

const Provider<StockGrpcDatasource> stockGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<StockGrpcDatasource>(scope.read(apiClientsProvider)); },
    "stockGrpcDatasourceProvider"};

// Returns the same object as stockGrpcDatasourceProvider, seen through the repository interface,
// so its readers do not depend on the gRPC class.
const Provider<StockRepository> locationsRepoProvider{
    [](Scope& scope) -> std::shared_ptr<StockRepository> { return scope.read(stockGrpcDatasourceProvider); },
    "locationsRepoProvider"};

const FamilyProvider<StoreLocationsNotifier, QString> storeLocationsProvider{
    [](Scope& scope, const QString& storeId) {
      return std::make_shared<StoreLocationsNotifier>(scope.read(locationsRepoProvider), storeId);
    },
    "storeLocationsProvider"};

const Provider<LocationsNotifier> locationsProvider{
    [](Scope& scope) { return std::make_shared<LocationsNotifier>(scope.read(locationsRepoProvider)); },
    "locationsProvider"};

// Takes a snapshot: the result does not follow a later change of device record or session, so call
// it again when current values are needed. The two sources are independent, and either may be
// missing while the other fills its fields.
TerminalStore terminalStoreOf(Scope& scope) {
  TerminalStore store;
  if (const auto device = scope.read(deviceInfoProvider)->record()) {
    store.storeId = device->storeId;
    store.storeName = device->storeName;
  }
  if (const auto session = scope.read(sessionProvider)->session()) store.orgId = session->orgId;
  return store;
}

void readStockUnits(Scope& scope, QObject* context, std::function<void(QMap<QString, QString>)> done) {
  // Without the units every quantity reads in units: still called, and the failure logged.
  onUi(scope.read(db::appDatabaseProvider)->productsDao().weighedStockUnits(), context, done,
       [done, report = reportFailure(QStringLiteral("[Stock] unidades de venta"))](const Failure& failure) {
         report(failure);
         done({});
       });
}

void invalidateStoreLocations(Scope& scope, const QString& storeId) { scope.invalidate(storeLocationsProvider, storeId); }

Future<LocationEntity> createDefaultLocation(Scope& scope, const QString& storeId) {
  auto created = attempt([&] {
    return scope.read(locationsRepoProvider)
        ->createLocation(storeId, LocationFields{QStringLiteral("Bodega"), QStringLiteral("BOD"), QStringLiteral("warehouse"), 0});
  });
  // The scope lives as long as the program; the invalidation runs on its thread once
  // the location exists, so the next reader sees it.
  Scope* owner = &scope;
  // The continuation takes the future itself, so it also runs after a failure. There result()
  // rethrows, which skips the invalidation and passes the failure on. It may run off the UI
  // thread, hence the post instead of touching the scope directly.
  return created.then(QtFuture::Launch::Sync, [owner, storeId](QFuture<LocationEntity> done) {
    LocationEntity location = done.result();  // a refusal goes on to the caller
    postToUi([owner, storeId] { invalidateStoreLocations(*owner, storeId); });
    return location;
  });
}

}  // namespace morvia
