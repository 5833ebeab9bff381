#pragma once
// The stock of the central server as the terminal reads it: rows per product and store,
// counts per class and location, movements, locations and stock counts. The terminal
// keeps none of it; every value is what one answer said. Quantities are whole stock
// units (pieces, or the product's weighed unit) and money is hundredths of a peso.
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

struct LocationStockEntity {
  QString locationCode;
  QString locationName;
  int64_t stock = 0;
  bool operator==(const LocationStockEntity&) const = default;
};

struct StockItemEntity {
  QString id;  // the stock row, named by a transfer or a threshold change
  QString storeId;
  QString storeName;
  QString productId;
  QString productName;
  QString productSku;
  int64_t stock = 0;
  int64_t lowStockThreshold = 0;
  QList<LocationStockEntity> locationStocks;
  bool operator==(const StockItemEntity&) const = default;
};

struct StockItemListing {
  QList<StockItemEntity> items;
  int64_t total = 0;
};

struct LocationStatsEntity {
  QString locationCode;
  QString locationName;
  int64_t productCount = 0;
  // The server's sum of every quantity there, pieces, grams and millilitres together:
  // carried, shown nowhere.
  int64_t totalStock = 0;
  bool operator==(const LocationStatsEntity&) const = default;
};

struct StockStatsEntity {
  int64_t inStock = 0;
  int64_t lowStock = 0;
  int64_t outOfStock = 0;
  QList<LocationStatsEntity> locations;
  // Carried, shown nowhere.
  int64_t total = 0;
  int64_t totalUnits = 0;
  int64_t inStockUnits = 0;
  int64_t lowStockUnits = 0;
};

struct StockMovementEntity {
  QString id;
  QString storeId;
  QString storeName;
  QString productId;
  QString productName;
  QString productSku;
  QString typeCode;
  QString typeLabel;
  int64_t direction = 0;  // > 0 an entry, otherwise an exit
  int64_t quantity = 0;
  int64_t stockBefore = 0;
  int64_t stockAfter = 0;
  QString notes;
  QDateTime createdAt;  // local time
  bool isEntry() const { return direction > 0; }
};

struct StockMovementListing {
  QList<StockMovementEntity> movements;
  int64_t total = 0;
};

struct MovementTypeEntity {
  QString code;
  QString label;
  int64_t direction = 0;
  bool requiresRef = false;  // needs a reference document: never a manual adjustment
  bool isEntry() const { return direction > 0; }
  bool operator==(const MovementTypeEntity&) const = default;
};

struct LocationEntity {
  QString id;
  QString storeId;
  QString storeName;
  QString name;
  QString code;
  QString type;
  bool active = true;
  int64_t sortOrder = 0;
  bool operator==(const LocationEntity&) const = default;
};

enum class StockCountStatus { open, applied, cancelled };
// "applied" and "cancelled" by name; any other text is an open count.
StockCountStatus stockCountStatusFromText(const QString& text);

struct StockCountEntity {
  QString id;
  QString storeId;
  QString storeName;
  QString notes;
  int64_t lineCount = 0;
  StockCountStatus status = StockCountStatus::open;
  bool scopeAllLocations = false;
  QString createdByName;
  QDateTime createdAt;
  QString appliedByName;
  std::optional<QDateTime> appliedAt;
  QList<LocationEntity> locations;
  int64_t productCount = 0;
};

struct StockCountListing {
  QList<StockCountEntity> counts;
  int64_t total = 0;
};

struct StockCountLineEntity {
  QString id;
  QString productId;
  QString productName;
  QString productSku;
  QString locationId;
  QString locationName;
  QString locationCode;
  QString countedByName;
  int64_t countedQty = 0;
  QDateTime countedAt;
};

struct StockCountVarianceLocationEntity {
  QString locationCode;
  QString locationName;
  int64_t countedQty = 0;
  int64_t systemQty = 0;
  int64_t diffQty = 0;
};

struct StockCountVarianceEntity {
  QString productId;
  QString productName;
  QString productSku;
  int64_t costCents = 0;
  int64_t countedQty = 0;
  int64_t systemQty = 0;
  int64_t diffQty = 0;
  bool hasCost = false;
  int64_t diffValueCents = 0;
  QList<StockCountVarianceLocationEntity> locations;
};

struct UncountedProductEntity {
  QString productId;
  QString productName;
  QString productSku;
  int64_t systemQty = 0;
};

struct StockCountReviewEntity {
  StockCountEntity count;
  QList<StockCountVarianceEntity> variances;
  QList<UncountedProductEntity> uncounted;
  int64_t diffValueCents = 0;
  int64_t withoutCost = 0;
};

// How a stock row is coloured, by one rule for every screen: critical below the
// threshold, warning below ceil(threshold × 1.05), ok from there on.
enum class StockLevel { ok, warning, critical };
StockLevel stockLevelOf(int64_t stock, int64_t lowStockThreshold);
inline StockLevel stockLevelOf(const StockItemEntity& item) { return stockLevelOf(item.stock, item.lowStockThreshold); }

// A move of stock between two locations of one store. The store holds as much after it
// as before, so it is neither an entry nor an exit: it is shown as a transfer, from one
// location to the other. The server names it by its type ("transfer", "traslado"...).
bool isTransferMovement(const StockMovementEntity& movement);

// Where a transfer took the stock from and where it put it. The movement carries no
// location of its own: the server writes the two into its notes ("BOD → SAL", "BOD -> SAL").
struct TransferRoute {
  QString from;
  QString to;
};
std::optional<TransferRoute> transferRouteOf(const StockMovementEntity& movement);
// "BOD → SAL"; "Entre ubicaciones" when the notes do not name the two.
QString transferRouteText(const StockMovementEntity& movement);

// Whether a quantity travels to the server as it is (the wire holds signed 32 bits).
bool fitsStockWire(int64_t quantity);

}  // namespace morvia
