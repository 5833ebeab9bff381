#pragma once
// A product's stock in this terminal's store, for its detail's stock tab: loaded once
// when made, reloaded on request; a refresh, a transfer or a threshold change publishes
// the item the server answers with, without a loading state. The latest movements of the product
// are a value of their own, so a transfer can fetch them again alone.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/stock/domain/stock_repository.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>
#include <optional>

namespace morvia {

struct ProductStockState {
  enum class Kind { loading, noStore, empty, loaded, error };
  Kind kind = Kind::loading;
  StockItemEntity item;  // loaded
  QString message;       // error
  bool operator==(const ProductStockState&) const = default;
};

class ProductStockNotifier : public Notifier<ProductStockState> {
 public:
  // Empty texts stand for a missing organisation or store.
  ProductStockNotifier(std::shared_ptr<StockRepository> repository, QString orgId, QString storeId, QString productId);

  void load();
  // Asks again while the item stays shown: the answer replaces it, a failure leaves it
  // and gives the message to show. Without a shown item it is a load.
  [[nodiscard]] Future<std::optional<QString>> refresh();
  // Each gives the message to show, or none on success.
  [[nodiscard]] Future<std::optional<QString>> transfer(const QString& fromCode, int64_t quantity, const QString& toCode);
  [[nodiscard]] Future<std::optional<QString>> updateThreshold(int64_t threshold);

 private:
  std::shared_ptr<StockRepository> repository_;
  QString orgId_;
  QString storeId_;
  QString productId_;
  int generation_ = 0;
};

class ProductMovementsNotifier : public Notifier<AsyncValue<QList<StockMovementEntity>>> {
 public:
  ProductMovementsNotifier(std::shared_ptr<StockRepository> repository, const QString& storeId, const QString& productId);
};

// One per product id; the tab that reads them invalidates them when it goes away.
extern const FamilyProvider<ProductStockNotifier, QString> productStockProvider;
extern const FamilyProvider<ProductMovementsNotifier, QString> productMovementsProvider;

}  // namespace morvia
