/*
 * Names the measuring unit of a weighed or hourly line and leaves unit lines without one.
 */
#include "features/pos/domain/sale_line_units.h"

namespace morvia {

std::optional<QString> saleLineWeightUnit(const CartItemEntity& item) {
  if (!item.weightQty) return std::nullopt;
  if (item.product && !item.product->priceUnit.isEmpty()) return item.product->priceUnit;
  return QStringLiteral("hora");
}

}  // namespace morvia
