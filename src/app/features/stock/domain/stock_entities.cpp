#include "features/stock/domain/stock_entities.h"

#include <cmath>
#include <limits>

namespace morvia {

StockCountStatus stockCountStatusFromText(const QString& text) {
  if (text == QLatin1String("applied")) return StockCountStatus::applied;
  if (text == QLatin1String("cancelled")) return StockCountStatus::cancelled;
  return StockCountStatus::open;
}

StockLevel stockLevelOf(int64_t stock, int64_t lowStockThreshold) {
  if (stock < lowStockThreshold) return StockLevel::critical;
  const auto warnBelow = static_cast<int64_t>(std::ceil(static_cast<double>(lowStockThreshold) * 1.05));
  return stock < warnBelow ? StockLevel::warning : StockLevel::ok;
}

bool fitsStockWire(int64_t quantity) {
  return quantity >= std::numeric_limits<int32_t>::min() && quantity <= std::numeric_limits<int32_t>::max();
}

}  // namespace morvia
