#pragma once
// The lists of the stock overview and the movements page. Each keeps its last query so
// a reload asks the same again; only the newest load publishes (overlapping loads may
// finish in any order). They live as long as the program: their last state shows until
// the next load starts.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/stock/domain/stock_repository.h"
#include "platform/future.h"

#include <functional>
#include <optional>

namespace morvia {

template <class Query, class Item>
class StockQueryNotifier : public Notifier<AsyncValue<QList<Item>>> {
 public:
  using Fetch = std::function<Future<QList<Item>>(const Query&)>;
  explicit StockQueryNotifier(Fetch fetch) : Notifier<AsyncValue<QList<Item>>>(AsyncValue<QList<Item>>::loading()),
                                             fetch_(std::move(fetch)) {}

  // Never fails: a failure becomes the error state.
  [[nodiscard]] Future<void> load(const Query& query);
  // The last query again, keeping the list shown until the answer; nothing before the
  // first load.
  [[nodiscard]] Future<void> reload();
  const std::optional<Query>& lastQuery() const { return last_; }

 private:
  [[nodiscard]] Future<void> fetchAndPublish(const Query& query, AsyncValue<QList<Item>> meanwhile);
  Fetch fetch_;
  std::optional<Query> last_;
  int generation_ = 0;
};

struct StockListQuery {
  QString orgId;  // remembered, not sent
  QString search;
  QString stockFilter;  // "", "in_stock", "low_stock", "out_of_stock"
  QString storeId;
};

using StockListNotifier = StockQueryNotifier<StockListQuery, StockItemEntity>;

class MovementsListNotifier : public StockQueryNotifier<MovementQuery, StockMovementEntity> {
 public:
  explicit MovementsListNotifier(std::shared_ptr<StockRepository> repository);
  // Sends the adjustment; the list stays as it is.
  [[nodiscard]] Future<StockMovementEntity> createAdjustment(const AdjustmentRequest& adjustment);

 private:
  std::shared_ptr<StockRepository> repository_;
};

extern const Provider<StockListNotifier> stockListProvider;
extern const Provider<MovementsListNotifier> movementsListProvider;

class MovementTypesNotifier : public Notifier<AsyncValue<QList<MovementTypeEntity>>> {
 public:
  explicit MovementTypesNotifier(std::shared_ptr<StockRepository> repository);
};
// The server's movement types, read when a screen first asks for them.
extern const Provider<MovementTypesNotifier> movementTypesProvider;

}  // namespace morvia
