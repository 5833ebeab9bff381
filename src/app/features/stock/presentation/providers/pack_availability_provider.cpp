/*
 * Finds out how much of each component of a pack the terminal's store has. The constructor reads
 * the pack's rows from the local database, componentsRead() starts a product request and then a
 * stock request per row, and componentDone() gathers the results until none is pending. The pack
 * gets one outcome, the complete list or the first failure, and settled_ keeps later answers from
 * changing it.
 */
#include "features/stock/presentation/providers/pack_availability_provider.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/database_providers.h"
#include "features/catalog/domain/catalog_exceptions.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/stock/domain/stock_exception.h"
#include "features/stock/presentation/providers/stock_providers.h"

namespace morvia {

using PackState = AsyncValue<PackAvailabilityState>;

PackAvailabilityNotifier::PackAvailabilityNotifier(Sources sources, const QString& packId)
    : Notifier(PackState::loading()), sources_(std::move(sources)) {
  if (sources_.orgId.isEmpty() || sources_.storeId.isEmpty()) {
    // Stock is asked for by store, so without one no request is started.
    setState(PackState::data({PackAvailabilityState::Kind::noStore, {}, {}}));
    return;
  }
  onUi(
      attempt([&] { return sources_.database->productsDao().packItemsFor(packId); }), this,
      [this](const QList<db::ProductPackItem>& rows) {
        QList<PackComponentStock> components;
        for (const auto& row : rows) components.append({row.componentProductId, {}, {}, row.quantity});
        componentsRead(components);
      },
      [this](const Failure& failure) { failed(failure); });
}

void PackAvailabilityNotifier::componentsRead(const QList<PackComponentStock>& rows) {
  // Gives each row its slot before any answer arrives, so answers in any order keep the order of
  // the rows.
  components_ = rows;
  pending_ = static_cast<int>(rows.size());
  // Without rows componentDone() would not be called and the state would stay at loading.
  if (rows.isEmpty()) {
    setState(PackState::data({PackAvailabilityState::Kind::loaded, {}, {}}));
    return;
  }
  for (int i = 0; i < rows.size(); ++i) {
    const QString id = rows[i].productId;
    // Shared by the callbacks, which run after this pass of the loop has ended and fill the same
    // object in turn.
    auto component = std::make_shared<PackComponentStock>(rows[i]);
    // The product first (its name and units), then its stock in this store.
    auto product = thenOnUi(
        attempt([&] { return sources_.products->getProduct(id); }), this,
        [component](const ProductEntity& p) {
          component->name = p.name;
          component->sku = p.sku;
          component->stockUnitsPerQty = stockUnitsPerPriceUnit(p.priceUnit, p.stockUnit);
        },
        [component](const Failure& failure) {
          // A missing product still gets its stock request under a placeholder name. Any other
          // failure is thrown on and reaches the failure callback of the stock step.
          if (!failure.is<ProductNotFoundException>()) throw failure;
          component->name = QStringLiteral("Producto no disponible");
          component->sku.clear();
        });
    auto stocked = thenOnUi(product, this, [this, id] { return sources_.stock->getStockByProduct(id, sources_.storeId); });
    onUi(
        stocked, this,
        [this, i, component](const StockItemEntity& item) {
          component->available = item.stock;
          componentDone(i, *component);
        },
        [this, i, component](const Failure& failure) {
          if (!failure.is<StockNotFoundException>()) return this->failed(failure);
          component->available = 0;
          // Tells a product without a stock record from one whose record says 0.
          component->noStockRecord = true;
          componentDone(i, *component);
        });
  }
}

void PackAvailabilityNotifier::componentDone(int index, PackComponentStock component) {
  if (settled_) return;
  components_[index] = std::move(component);
  // With 3 components pending_ goes from 3 to 2, 1 and 0, and the third answer publishes.
  if (--pending_ > 0) return;
  settled_ = true;
  setState(PackState::data({PackAvailabilityState::Kind::loaded, {components_}, {}}));
}

void PackAvailabilityNotifier::failed(const Failure& failure) {
  if (settled_) return;
  settled_ = true;
  // A StockException is published as data carrying its message, other failures as the error state,
  // so a reader has to handle both.
  if (failure.is<StockException>()) setState(PackState::data({PackAvailabilityState::Kind::error, {}, failure.message()}));
  else setState(PackState::error(failure));
}

const FamilyProvider<PackAvailabilityNotifier, QString> packAvailabilityProvider{
    [](Scope& scope, const QString& packId) {
      const auto store = terminalStoreOf(scope);
      PackAvailabilityNotifier::Sources sources{scope.read(db::appDatabaseProvider), scope.read(productRepositoryProvider),
                                                scope.read(locationsRepoProvider), store.orgId, store.storeId};
      return std::make_shared<PackAvailabilityNotifier>(std::move(sources), packId);
    },
    "packAvailabilityProvider"};

}  // namespace morvia
