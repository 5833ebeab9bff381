/*
 * Holds the readings that screens share about stock values: the status of a count, the level of a
 * stock row, the route of a transfer and the range of a quantity. For transfers the type is
 * checked first and the notes are parsed only after that, so an arrow in another movement's notes
 * is never taken for a route.
 */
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
  // Rounded up so that small thresholds keep a warning band: for 10, 10.5 becomes 11, so 9 is
  // critical, 10 a warning and 11 ok. Cutting it to 10 would leave no warning at all.
  const auto warnBelow = static_cast<int64_t>(std::ceil(static_cast<double>(lowStockThreshold) * 1.05));
  return stock < warnBelow ? StockLevel::warning : StockLevel::ok;
}

bool isTransferMovement(const StockMovementEntity& movement) {
  // Either name is enough, whatever its case or outer spaces.
  for (const QString& name : {movement.typeCode, movement.typeLabel}) {
    const QString word = name.trimmed().toLower();
    if (word.startsWith(QLatin1String("transfer")) || word.startsWith(QLatin1String("traslado"))) return true;
  }
  return false;
}

std::optional<TransferRoute> transferRouteOf(const StockMovementEntity& movement) {
  if (!isTransferMovement(movement)) return std::nullopt;
  // "->" is tried only when the notes hold no "→"; the first occurrence splits them.
  for (const QString& arrow : {QStringLiteral("\u2192"), QStringLiteral("->")}) {
    const qsizetype at = movement.notes.indexOf(arrow);
    if (at < 0) continue;
    TransferRoute route{movement.notes.left(at).trimmed(), movement.notes.mid(at + arrow.size()).trimmed()};
    // Half a route counts as none: "→ SAL" ends the search here.
    if (route.from.isEmpty() || route.to.isEmpty()) return std::nullopt;
    return route;
  }
  return std::nullopt;
}

QString transferRouteText(const StockMovementEntity& movement) {
  if (const auto route = transferRouteOf(movement)) return route->from + QStringLiteral(" \u2192 ") + route->to;
  return QStringLiteral("Entre ubicaciones");
}

bool fitsStockWire(int64_t quantity) {
  return quantity >= std::numeric_limits<int32_t>::min() && quantity <= std::numeric_limits<int32_t>::max();
}

}  // namespace morvia
