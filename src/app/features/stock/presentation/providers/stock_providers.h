#pragma once
// How the stock screens reach the server, and the values they share: the locations of
// a store (what the adjustment form, the count sheet, the settings' store list and the
// reception of purchases offer) and the one locations editor state.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/stock/domain/stock_repository.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QMap>

#include <functional>

namespace morvia {

class StockGrpcDatasource;
class LocationsNotifier;

// The active locations of one store in the server's order, read once when first asked
// for (an empty store id: none, without a call) and kept until invalidated.
class StoreLocationsNotifier : public Notifier<AsyncValue<QList<LocationEntity>>> {
 public:
  StoreLocationsNotifier(std::shared_ptr<StockRepository> repository, const QString& storeId);
};

// The stock service client, one for the process.
extern const Provider<StockGrpcDatasource> stockGrpcDatasourceProvider;
// The stock operations as the locations, counts and review screens call them.
extern const Provider<StockRepository> locationsRepoProvider;
extern const FamilyProvider<StoreLocationsNotifier, QString> storeLocationsProvider;
// The locations editor's state, for whichever store was loaded last.
extern const Provider<LocationsNotifier> locationsProvider;

// The store this terminal is enrolled to and the signed-in organisation; empty texts
// when missing.
struct TerminalStore {
  QString storeId;
  QString storeName;
  QString orgId;
};
TerminalStore terminalStoreOf(Scope& scope);

// Hands `done` (on the UI thread, while `context` lives) the stock unit of every weighed
// local product: product id to "kg", "g", "l" or "ml". Any other product counts by unit;
// a failed read leaves every product by unit.
void readStockUnits(Scope& scope, QObject* context, std::function<void(QMap<QString, QString>)> done);

// Drops the kept locations of a store, so the next reader asks the server again.
void invalidateStoreLocations(Scope& scope, const QString& storeId);

// Gives a store that receives goods its first location: "BOD" "Bodega", a warehouse,
// first in order. Fails with the server's refusal, which the caller reports.
[[nodiscard]] Future<LocationEntity> createDefaultLocation(Scope& scope, const QString& storeId);

}  // namespace morvia
