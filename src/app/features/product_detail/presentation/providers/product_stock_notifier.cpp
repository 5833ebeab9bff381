/*
 * Keeps one product's stock as a state to draw, and its latest movements as a separate value. A
 * load passes through the loading kind, while a refresh, a transfer or a threshold change works on
 * the item already loaded and replaces it with the server's answer. Loads and refreshes share
 * generation_, so an answer to one that a newer one has overtaken is dropped. The two providers at
 * the end take the store from the terminal and build a notifier for a product id.
 */
#include "features/product_detail/presentation/providers/product_stock_notifier.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "features/stock/domain/stock_exception.h"
#include "features/stock/presentation/providers/stock_providers.h"

namespace morvia {

namespace {

const QString kNoData = QStringLiteral("Sin datos de inventario.");

// A refusal of the stock service by its own message; anything else by its text.
QString messageOf(const Failure& failure) { return failure.message(); }

}  // namespace

// The load starts while the object is being built, so whoever connects to it afterwards has to
// read state() once instead of waiting for a change.
ProductStockNotifier::ProductStockNotifier(std::shared_ptr<StockRepository> repository, QString orgId, QString storeId,
                                           QString productId)
    : repository_(std::move(repository)),
      orgId_(std::move(orgId)),
      storeId_(std::move(storeId)),
      productId_(std::move(productId)) {
  load();
}

void ProductStockNotifier::load() {
  setState({});
  // Each request keeps its own number. If load 1 is still waiting when a refresh raises the
  // counter to 2, the answer to 1 finds 1 != 2 and is dropped.
  const int generation = ++generation_;
  if (orgId_.isEmpty() || storeId_.isEmpty()) {
    setState({ProductStockState::Kind::noStore, {}, {}});
    return;
  }
  onUi(
      attempt([&] { return repository_->getStockByProduct(productId_, storeId_); }), this,
      [this, generation](const StockItemEntity& item) {
        if (generation == generation_) setState({ProductStockState::Kind::loaded, item, {}});
      },
      [this, generation](const Failure& failure) {
        if (generation != generation_) return;
        // A product without a stock row is an ordinary state with its own kind, not an error.
        if (failure.is<StockNotFoundException>()) setState({ProductStockState::Kind::empty, {}, {}});
        else setState({ProductStockState::Kind::error, {}, messageOf(failure)});
      });
}

Future<std::optional<QString>> ProductStockNotifier::refresh() {
  // With no item to keep, the result is told through the state. The future is ready at once and
  // without a message, which does not mean that the load has ended.
  if (state().kind != ProductStockState::Kind::loaded) {
    load();
    return readyFuture(std::optional<QString>());
  }
  const int generation = ++generation_;
  return thenOnUi(
      attempt([&] { return repository_->getStockByProduct(productId_, storeId_); }), this,
      [this, generation](const StockItemEntity& item) {
        if (generation == generation_) setState({ProductStockState::Kind::loaded, item, {}});
        return std::optional<QString>();
      },
      [this, generation](const Failure& failure) {
        // An overtaken failure gives no message, as the newer request reports its own result.
        if (generation != generation_) return std::optional<QString>();
        // The row went away on the server meanwhile: that is the new state, not a failure.
        if (failure.is<StockNotFoundException>()) {
          setState({ProductStockState::Kind::empty, {}, {}});
          return std::optional<QString>();
        }
        return std::optional<QString>(messageOf(failure));
      });
}

Future<std::optional<QString>> ProductStockNotifier::transfer(const QString& fromCode, int64_t quantity,
                                                               const QString& toCode) {
  // The request needs the id of the loaded item. A failure leaves the state as it was and only
  // gives back its text.
  if (state().kind != ProductStockState::Kind::loaded) return readyFuture(std::optional<QString>(kNoData));
  return thenOnUi(
      attempt([&] { return repository_->transferLocationStock(state().item.id, fromCode, toCode, quantity); }), this,
      [this](const StockItemEntity& item) {
        setState({ProductStockState::Kind::loaded, item, {}});
        return std::optional<QString>();
      },
      [](const Failure& failure) { return std::optional<QString>(messageOf(failure)); });
}

Future<std::optional<QString>> ProductStockNotifier::updateThreshold(int64_t threshold) {
  if (state().kind != ProductStockState::Kind::loaded) return readyFuture(std::optional<QString>(kNoData));
  return thenOnUi(
      attempt([&] { return repository_->updateThreshold(state().item.id, threshold); }), this,
      [this](const StockItemEntity& item) {
        setState({ProductStockState::Kind::loaded, item, {}});
        return std::optional<QString>();
      },
      [](const Failure& failure) { return std::optional<QString>(messageOf(failure)); });
}

ProductMovementsNotifier::ProductMovementsNotifier(std::shared_ptr<StockRepository> repository, const QString& storeId,
                                                   const QString& productId)
    : Notifier(AsyncValue<QList<StockMovementEntity>>::loading()) {
  // Without a store nothing is asked: the history is an empty list, not a failure.
  if (storeId.isEmpty()) {
    setState(AsyncValue<QList<StockMovementEntity>>::data({}));
    return;
  }
  MovementQuery query;
  query.storeId = storeId;
  query.pageSize = 20;
  query.productId = productId;
  onUi(
      attempt([&] { return repository->listMovements(query); }), this,
      [this](const StockMovementListing& listing) {
        setState(AsyncValue<QList<StockMovementEntity>>::data(listing.movements));
      },
      [this](const Failure& failure) { setState(AsyncValue<QList<StockMovementEntity>>::error(failure)); });
}

const FamilyProvider<ProductStockNotifier, QString> productStockProvider{
    [](Scope& scope, const QString& productId) {
      // The store is read when the notifier is made, so a later change of store reaches only a
      // notifier made after it.
      const auto store = terminalStoreOf(scope);
      return std::make_shared<ProductStockNotifier>(scope.read(locationsRepoProvider), store.orgId, store.storeId,
                                                    productId);
    },
    "productStockProvider"};

const FamilyProvider<ProductMovementsNotifier, QString> productMovementsProvider{
    [](Scope& scope, const QString& productId) {
      const auto store = terminalStoreOf(scope);
      // A missing organisation is passed on as a missing store, the one thing the notifier checks.
      return std::make_shared<ProductMovementsNotifier>(scope.read(locationsRepoProvider),
                                                        store.orgId.isEmpty() ? QString() : store.storeId, productId);
    },
    "productMovementsProvider"};

}  // namespace morvia
