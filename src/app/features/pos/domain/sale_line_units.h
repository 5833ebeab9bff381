#pragma once
// The unit a weighed or hourly sale line is measured in, as the stored line, the upload
// and the factura name it.
#include "features/pos/domain/cart_item_entity.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

// On a weighed or hourly line (one with `weightQty`) the product's price unit, or "hora"
// when there is no product or it has no price unit; none on a unit line.
std::optional<QString> saleLineWeightUnit(const CartItemEntity& item);

}  // namespace morvia
