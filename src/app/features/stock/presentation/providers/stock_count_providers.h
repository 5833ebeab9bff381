#pragma once
// The stock counts of this terminal's store as the count screens read them: the list
// and the open count of a store, one count with its lines while it is worked on, and
// the review of a count. Each is read from the server when first asked for; the screens
// invalidate them to read again.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/stock/domain/stock_repository.h"
#include "platform/future.h"

#include <memory>
#include <optional>

namespace morvia {

// A list that keeps what it showed while a new load runs.
class StockCountsNotifier : public Notifier<AsyncValue<QList<StockCountEntity>>> {
 public:
  StockCountsNotifier(std::shared_ptr<StockRepository> repository, QString storeId);
  void reload();

 private:
  std::shared_ptr<StockRepository> repository_;
  QString storeId_;
  int generation_ = 0;
};

class OpenStockCountNotifier : public Notifier<AsyncValue<std::optional<StockCountEntity>>> {
 public:
  OpenStockCountNotifier(std::shared_ptr<StockRepository> repository, const QString& storeId);
};

struct StockCountState {
  StockCountEntity count;
  QList<StockCountLineEntity> lines;
  // The first line of a product at a location, if any.
  std::optional<StockCountLineEntity> lineFor(const QString& productId, const QString& locationId) const;
};

class StockCountNotifier : public Notifier<AsyncValue<StockCountState>> {
 public:
  StockCountNotifier(std::shared_ptr<StockRepository> repository, QString countId);

  // Each stores its change, then reads the count and its lines again and shows them
  // without a loading state; a failure of either step reaches the caller and leaves
  // what is shown.
  [[nodiscard]] Future<void> saveLine(int64_t countedQty, const QString& locationId, const QString& productId);
  [[nodiscard]] Future<void> deleteLine(const QString& lineId);
  [[nodiscard]] Future<void> cancel();
  [[nodiscard]] Future<void> apply();

 private:
  [[nodiscard]] Future<StockCountState> fetch();
  [[nodiscard]] Future<void> thenReload(QFuture<void> change);

  std::shared_ptr<StockRepository> repository_;
  QString countId_;
};

class StockCountReviewNotifier : public Notifier<AsyncValue<StockCountReviewEntity>> {
 public:
  StockCountReviewNotifier(std::shared_ptr<StockRepository> repository, const QString& countId);
};

extern const FamilyProvider<StockCountsNotifier, QString> stockCountsProvider;
extern const FamilyProvider<OpenStockCountNotifier, QString> openStockCountProvider;
extern const FamilyProvider<StockCountNotifier, QString> stockCountProvider;
extern const FamilyProvider<StockCountReviewNotifier, QString> stockCountReviewProvider;

// Drops the list and the open count of a store, so their readers ask again.
void invalidateStoreCounts(Scope& scope, const QString& storeId);

}  // namespace morvia
