#pragma once
// The client of the server's stock service. Each call makes a fresh stub on the main
// channel with default call options and the session's interceptor; a gRPC refusal
// becomes its StockException and every other failure passes unchanged. It is the stock
// repository as well: there is nothing local to combine with.
#include "features/stock/domain/stock_repository.h"
#include "platform/future.h"

#include <memory>

namespace morvia {

class ApiClients;

namespace stock {
class StockItem;
class StockMovement;
class Location;
class StockCount;
class StockCountLine;
}  // namespace stock

// Mappings of the service's messages, kept apart so tests can read them. Times become
// local date-times; a missing or unreadable one is the time of mapping (an applied
// time stays absent).
StockItemEntity stockItemFromMessage(const stock::StockItem& item);
StockMovementEntity stockMovementFromMessage(const stock::StockMovement& movement);
LocationEntity locationFromMessage(const stock::Location& location);
StockCountEntity stockCountFromMessage(const stock::StockCount& count);
StockCountLineEntity stockCountLineFromMessage(const stock::StockCountLine& line);

class StockGrpcDatasource final : public StockRepository {
 public:
  explicit StockGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  [[nodiscard]] Future<StockItemListing> listStock(const QString& storeId, const QString& search,
                                                    const QString& stockFilter) override;
  [[nodiscard]] Future<StockStatsEntity> getStockStats(const QString& storeId) override;
  [[nodiscard]] Future<StockItemEntity> getStockByProduct(const QString& productId, const QString& storeId) override;
  [[nodiscard]] Future<StockItemEntity> transferLocationStock(const QString& stockId, const QString& fromLocationCode,
                                                               const QString& toLocationCode, int64_t quantity) override;
  [[nodiscard]] Future<StockItemEntity> updateThreshold(const QString& stockId, int64_t lowStockThreshold) override;
  [[nodiscard]] Future<StockMovementListing> listMovements(const MovementQuery& query) override;
  [[nodiscard]] Future<QList<MovementTypeEntity>> listMovementTypes() override;
  [[nodiscard]] Future<StockMovementEntity> createAdjustment(const AdjustmentRequest& adjustment) override;
  [[nodiscard]] Future<QList<LocationEntity>> listLocations(const QString& storeId, bool includeInactive) override;
  [[nodiscard]] Future<LocationEntity> createLocation(const QString& storeId, const LocationFields& fields) override;
  [[nodiscard]] Future<LocationEntity> updateLocation(const QString& id, const LocationFields& fields, bool active) override;
  [[nodiscard]] Future<QList<LocationEntity>> reorderLocations(const QString& storeId,
                                                                const QStringList& locationIds) override;
  [[nodiscard]] Future<StockCountListing> listStockCounts(const QString& storeId, const QString& status) override;
  [[nodiscard]] Future<StockCountEntity> getStockCount(const QString& id) override;
  [[nodiscard]] Future<StockCountEntity> createStockCount(const QString& storeId, const QStringList& locationIds,
                                                           const QString& notes) override;
  [[nodiscard]] Future<QList<StockCountLineEntity>> listStockCountLines(const QString& countId) override;
  [[nodiscard]] Future<StockCountLineEntity> saveStockCountLine(const QString& countId, const QString& productId,
                                                                 const QString& locationId, int64_t countedQty) override;
  [[nodiscard]] Future<void> deleteStockCountLine(const QString& countId, const QString& lineId) override;
  [[nodiscard]] Future<StockCountEntity> cancelStockCount(const QString& id) override;
  [[nodiscard]] Future<StockCountReviewEntity> getStockCountReview(const QString& countId) override;
  [[nodiscard]] Future<StockCountEntity> applyStockCount(const QString& countId) override;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

}  // namespace morvia
