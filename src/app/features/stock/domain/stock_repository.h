#pragma once
// Every stock operation of the server. Each sends one call and gives the mapped answer,
// or fails with a StockException (stock_exception.h) for a refusal; other failures pass
// unchanged. Nothing is cached, merged or retried: screens guard their own double sends.
#include "features/stock/domain/stock_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QStringList>

namespace morvia {

// The optional filters of a movement listing; an empty text is "not given".
struct MovementQuery {
  QString storeId;
  int pageSize = 50;
  QString productId;
  QString search;
  QString movementType;
  QString dateFrom;  // "yyyy-MM-dd", local calendar day
  QString dateTo;
};

struct AdjustmentRequest {
  QString storeId;
  QString productId;
  QString movementType;
  int64_t quantity = 0;
  QString notes;
  QString locationId;  // empty: the server picks
};

struct LocationFields {
  QString name;
  QString code;
  QString type;
  int64_t sortOrder = 0;
};

class StockRepository {
 public:
  virtual ~StockRepository() = default;

  // The first 50 rows; `stockFilter` empty, "in_stock", "low_stock" or "out_of_stock".
  [[nodiscard]] virtual Future<StockItemListing> listStock(const QString& storeId, const QString& search,
                                                            const QString& stockFilter) = 0;
  [[nodiscard]] virtual Future<StockStatsEntity> getStockStats(const QString& storeId) = 0;
  [[nodiscard]] virtual Future<StockItemEntity> getStockByProduct(const QString& productId, const QString& storeId) = 0;
  [[nodiscard]] virtual Future<StockItemEntity> transferLocationStock(const QString& stockId, const QString& fromLocationCode,
                                                                       const QString& toLocationCode, int64_t quantity) = 0;
  [[nodiscard]] virtual Future<StockItemEntity> updateThreshold(const QString& stockId, int64_t lowStockThreshold) = 0;

  [[nodiscard]] virtual Future<StockMovementListing> listMovements(const MovementQuery& query) = 0;
  [[nodiscard]] virtual Future<QList<MovementTypeEntity>> listMovementTypes() = 0;
  [[nodiscard]] virtual Future<StockMovementEntity> createAdjustment(const AdjustmentRequest& adjustment) = 0;

  [[nodiscard]] virtual Future<QList<LocationEntity>> listLocations(const QString& storeId, bool includeInactive) = 0;
  [[nodiscard]] virtual Future<LocationEntity> createLocation(const QString& storeId, const LocationFields& fields) = 0;
  [[nodiscard]] virtual Future<LocationEntity> updateLocation(const QString& id, const LocationFields& fields,
                                                               bool active) = 0;
  // The ids in their new order; the answer is the store's list as the server now has it.
  [[nodiscard]] virtual Future<QList<LocationEntity>> reorderLocations(const QString& storeId,
                                                                        const QStringList& locationIds) = 0;

  // The first 50 counts; `status` empty for all, "open" for the open one.
  [[nodiscard]] virtual Future<StockCountListing> listStockCounts(const QString& storeId, const QString& status) = 0;
  [[nodiscard]] virtual Future<StockCountEntity> getStockCount(const QString& id) = 0;
  [[nodiscard]] virtual Future<StockCountEntity> createStockCount(const QString& storeId, const QStringList& locationIds,
                                                                   const QString& notes) = 0;
  [[nodiscard]] virtual Future<QList<StockCountLineEntity>> listStockCountLines(const QString& countId) = 0;
  [[nodiscard]] virtual Future<StockCountLineEntity> saveStockCountLine(const QString& countId, const QString& productId,
                                                                         const QString& locationId, int64_t countedQty) = 0;
  [[nodiscard]] virtual Future<void> deleteStockCountLine(const QString& countId, const QString& lineId) = 0;
  [[nodiscard]] virtual Future<StockCountEntity> cancelStockCount(const QString& id) = 0;
  [[nodiscard]] virtual Future<StockCountReviewEntity> getStockCountReview(const QString& countId) = 0;
  [[nodiscard]] virtual Future<StockCountEntity> applyStockCount(const QString& countId) = 0;
};

}  // namespace morvia
