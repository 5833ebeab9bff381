/*
 * Reads a store's stock counts, its open count, one count with its lines and a count's review, and
 * turns the answers and failures into AsyncValue states. The notifiers start reading in their
 * constructors, and the providers at the end build one per store id or count id. Saving or
 * deleting a line sends the change, fetches the count and its lines again and publishes the pair.
 * Cancelling and applying publish nothing, so what they make stale has to be invalidated by the
 * caller.
 */
#include "features/stock/presentation/providers/stock_count_providers.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "features/stock/presentation/providers/stock_providers.h"

namespace morvia {

StockCountsNotifier::StockCountsNotifier(std::shared_ptr<StockRepository> repository, QString storeId)
    : Notifier(AsyncValue<QList<StockCountEntity>>::loading()), repository_(std::move(repository)),
      storeId_(std::move(storeId)) {
  reload();
}

void StockCountsNotifier::reload() {
  using State = AsyncValue<QList<StockCountEntity>>;
  if (storeId_.isEmpty()) return setState(State::data({}));
  setState(state().toLoading());
  // Numbers the loads so that a late answer cannot replace a newer one: if loads 1 and 2 overlap
  // and 2 answers first, the answer to 1 finds generation_ at 2 and is dropped.
  const int generation = ++generation_;
  onUi(
      attempt([&] { return repository_->listStockCounts(storeId_, QString()); }), this,
      [this, generation](const StockCountListing& listing) {
        if (generation == generation_) setState(State::data(listing.counts));
      },
      [this, generation](const Failure& failure) {
        // The error state is given the list held so far, so a failed reload does not lose it.
        if (generation == generation_) setState(State::error(failure, state().valueOrNull()));
      });
}

OpenStockCountNotifier::OpenStockCountNotifier(std::shared_ptr<StockRepository> repository, const QString& storeId)
    : Notifier(AsyncValue<std::optional<StockCountEntity>>::loading()) {
  using State = AsyncValue<std::optional<StockCountEntity>>;
  if (storeId.isEmpty()) {
    setState(State::data(std::nullopt));
    return;
  }
  onUi(
      attempt([&] { return repository->listStockCounts(storeId, QStringLiteral("open")); }), this,
      [this](const StockCountListing& listing) {
        // An empty listing is published as data holding nullopt, which keeps "no open count"
        // distinct from a failed read. With several open counts the first in the listing wins.
        setState(State::data(listing.counts.isEmpty() ? std::nullopt : std::optional(listing.counts.first())));
      },
      [this](const Failure& failure) { setState(State::error(failure)); });
}

std::optional<StockCountLineEntity> StockCountState::lineFor(const QString& productId, const QString& locationId) const {
  for (const auto& l : lines) {
    if (l.productId == productId && l.locationId == locationId) return l;
  }
  return std::nullopt;
}

StockCountNotifier::StockCountNotifier(std::shared_ptr<StockRepository> repository, QString countId)
    : Notifier(AsyncValue<StockCountState>::loading()), repository_(std::move(repository)), countId_(std::move(countId)) {
  onUi(
      fetch(), this, [this](StockCountState loaded) { setState(AsyncValue<StockCountState>::data(std::move(loaded))); },
      [this](const Failure& failure) { setState(AsyncValue<StockCountState>::error(failure)); });
}

Future<StockCountState> StockCountNotifier::fetch() {
  // The count arrives one step before its lines, so a shared holder carries it from the first
  // callback to the last. The lines are requested only after the count has answered, and the two
  // are published together or not at all.
  auto count = std::make_shared<StockCountEntity>();
  auto repository = repository_;
  const QString id = countId_;
  auto lines = thenOnUi(attempt([&] { return repository_->getStockCount(id); }), this,
                        [count, repository, id](const StockCountEntity& c) {
                          *count = c;
                          return repository->listStockCountLines(id);
                        });
  return thenOnUi(lines, this, [count](const QList<StockCountLineEntity>& l) { return StockCountState{*count, l}; });
}

Future<void> StockCountNotifier::thenReload(QFuture<void> change) {
  auto loaded = thenOnUi(change, this, [this] { return fetch(); });
  // Saves and removals are not queued: the last reload to arrive is what shows.
  return thenOnUi(loaded, this, [this](StockCountState next) { setState(AsyncValue<StockCountState>::data(std::move(next))); });
}

Future<void> StockCountNotifier::saveLine(int64_t countedQty, const QString& locationId, const QString& productId) {
  // The parameter order differs from the repository's: quantity, location, product here, but
  // product, location, quantity there. Both ids are QString, so swapping them would still compile.
  auto saved = attempt([&] { return repository_->saveStockCountLine(countId_, productId, locationId, countedQty); });
  // thenReload takes a future without a value, so the saved line is dropped here; the fetch that
  // follows brings it back with the rest.
  return thenReload(thenOnUi(saved, this, [](const StockCountLineEntity&) {}));
}

Future<void> StockCountNotifier::deleteLine(const QString& lineId) {
  return thenReload(attempt([&] { return repository_->deleteStockCountLine(countId_, lineId); }));
}

// Does not go through thenReload: the state keeps the count as last fetched, and the returned
// future only tells whether the call succeeded. The same holds for apply.
Future<void> StockCountNotifier::cancel() {
  return thenOnUi(attempt([&] { return repository_->cancelStockCount(countId_); }), this,
                  [](const StockCountEntity&) {});
}

Future<void> StockCountNotifier::apply() {
  return thenOnUi(attempt([&] { return repository_->applyStockCount(countId_); }), this, [](const StockCountEntity&) {});
}

StockCountReviewNotifier::StockCountReviewNotifier(std::shared_ptr<StockRepository> repository, const QString& countId)
    : Notifier(AsyncValue<StockCountReviewEntity>::loading()) {
  onUi(
      attempt([&] { return repository->getStockCountReview(countId); }), this,
      [this](StockCountReviewEntity review) { setState(AsyncValue<StockCountReviewEntity>::data(std::move(review))); },
      [this](const Failure& failure) { setState(AsyncValue<StockCountReviewEntity>::error(failure)); });
}

const FamilyProvider<StockCountsNotifier, QString> stockCountsProvider{
    [](Scope& scope, const QString& storeId) {
      return std::make_shared<StockCountsNotifier>(scope.read(locationsRepoProvider), storeId);
    },
    "stockCountsProvider"};
const FamilyProvider<OpenStockCountNotifier, QString> openStockCountProvider{
    [](Scope& scope, const QString& storeId) {
      return std::make_shared<OpenStockCountNotifier>(scope.read(locationsRepoProvider), storeId);
    },
    "openStockCountProvider"};
const FamilyProvider<StockCountNotifier, QString> stockCountProvider{
    [](Scope& scope, const QString& countId) {
      return std::make_shared<StockCountNotifier>(scope.read(locationsRepoProvider), countId);
    },
    "stockCountProvider"};
const FamilyProvider<StockCountReviewNotifier, QString> stockCountReviewProvider{
    [](Scope& scope, const QString& countId) {
      return std::make_shared<StockCountReviewNotifier>(scope.read(locationsRepoProvider), countId);
    },
    "stockCountReviewProvider"};

// Both are keyed by store and read from the same server listing, so a change to a count can
// outdate both. The providers keyed by count id are left alone.
void invalidateStoreCounts(Scope& scope, const QString& storeId) {
  scope.invalidate(stockCountsProvider, storeId);
  scope.invalidate(openStockCountProvider, storeId);
}

}  // namespace morvia
