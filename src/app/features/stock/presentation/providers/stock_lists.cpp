/*
 * Runs the stock list and movement list queries and publishes their results, and reads the
 * movement types once. load and reload both go through fetchAndPublish, which remembers the query,
 * shows an interim state, and lets only the newest load replace it. Adjustments are sent through
 * the movements notifier but do not touch its list.
 */
#include "features/stock/presentation/providers/stock_lists.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "features/stock/presentation/providers/stock_providers.h"

namespace morvia {

template <class Query, class Item>
Future<void> StockQueryNotifier<Query, Item>::load(const Query& query) {
  return fetchAndPublish(query, AsyncValue<QList<Item>>::loading());
}

template <class Query, class Item>
Future<void> StockQueryNotifier<Query, Item>::fetchAndPublish(const Query& query, AsyncValue<QList<Item>> meanwhile) {
  // When called from reload, query refers to the value inside last_, so this assigns it to itself.
  // Resetting last_ beforehand would destroy the query that is still needed below.
  last_ = query;
  const int generation = ++generation_;
  this->setState(std::move(meanwhile));
  return thenOnUi(
      attempt([&] { return fetch_(query); }), this,
      [this, generation](QList<Item> items) {
        // An overtaken load publishes nothing, yet its future still completes, so a caller waiting
        // on it cannot take completion to mean that its own items are shown.
        if (generation == generation_) this->setState(AsyncValue<QList<Item>>::data(std::move(items)));
      },
      [this, generation](const Failure& failure) {
        if (generation == generation_) this->setState(AsyncValue<QList<Item>>::error(failure));
      });
}

template <class Query, class Item>
Future<void> StockQueryNotifier<Query, Item>::reload() {
  if (!last_) return readyFuture();
  // The list shown stays while the same query is asked again.
  return fetchAndPublish(*last_, this->state().toLoading());
}

// The member templates are defined in this source file, so a new pair of query and item needs its
// own instantiation here or its users will not link.
template class StockQueryNotifier<StockListQuery, StockItemEntity>;
template class StockQueryNotifier<MovementQuery, StockMovementEntity>;

MovementsListNotifier::MovementsListNotifier(std::shared_ptr<StockRepository> repository)
    : StockQueryNotifier([repository](const MovementQuery& q) {
        // The base is built before repository_, so the lambda copies the parameter before the move
        // below empties it. The conversion may run on whichever thread completes the call; it
        // touches only the listing, and publishing is left to thenOnUi.
        return repository->listMovements(q).then(QtFuture::Launch::Sync,
                                                 [](const StockMovementListing& l) { return l.movements; });
      }),
      repository_(std::move(repository)) {}

Future<StockMovementEntity> MovementsListNotifier::createAdjustment(const AdjustmentRequest& adjustment) {
  return repository_->createAdjustment(adjustment);
}

MovementTypesNotifier::MovementTypesNotifier(std::shared_ptr<StockRepository> repository)
    : Notifier(AsyncValue<QList<MovementTypeEntity>>::loading()) {
  onUi(
      attempt([&] { return repository->listMovementTypes(); }), this,
      [this](QList<MovementTypeEntity> types) { setState(AsyncValue<QList<MovementTypeEntity>>::data(std::move(types))); },
      [this](const Failure& failure) { setState(AsyncValue<QList<MovementTypeEntity>>::error(failure)); });
}

const Provider<StockListNotifier> stockListProvider{
    [](Scope& scope) {
      std::shared_ptr<StockRepository> repository = scope.read(locationsRepoProvider);
      return std::make_shared<StockListNotifier>([repository](const StockListQuery& q) {
        return repository->listStock(q.storeId, q.search, q.stockFilter)
            .then(QtFuture::Launch::Sync, [](const StockItemListing& l) { return l.items; });
      });
    },
    "stockListProvider"};

const Provider<MovementsListNotifier> movementsListProvider{
    [](Scope& scope) { return std::make_shared<MovementsListNotifier>(scope.read(locationsRepoProvider)); },
    "movementsListProvider"};

const Provider<MovementTypesNotifier> movementTypesProvider{
    [](Scope& scope) { return std::make_shared<MovementTypesNotifier>(scope.read(locationsRepoProvider)); },
    "movementTypesProvider"};

}  // namespace morvia
