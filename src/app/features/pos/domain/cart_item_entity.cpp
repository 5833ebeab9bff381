#include "features/pos/domain/cart_item_entity.h"

#include "core/utils/money.h"
#include "features/pos/domain/sale_quantity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvia {

int64_t weightedGrossCents(int64_t unitPriceCents, double quantity) {
  if (!std::isfinite(quantity) || !(quantity > 0)) return 0;
  const auto pesos = static_cast<double>(unitPriceCents / 100);
  // Held within a line's limit: the conversion of a larger double would be undefined.
  const double limit = static_cast<double>(kMaxLineGrossCents / 100);
  return static_cast<int64_t>(std::clamp(std::trunc(pesos * quantity), -limit, limit)) * 100;
}

int64_t CartItemEntity::unitPriceCents() const {
  if (product) return product->unitPriceCents;
  return service ? service->unitPriceCents : 0;
}

QString CartItemEntity::itemId() const {
  if (product) return product->id;
  return service ? service->id : QString();
}

bool CartItemEntity::isTaxExempt() const { return product && product->isTaxExempt; }

int64_t CartItemEntity::grossCents() const {
  if (weightQty) return weightedGrossCents(unitPriceCents(), *weightQty);
  int64_t gross = 0;
  if (__builtin_mul_overflow(unitPriceCents(), quantity, &gross))
    gross = (unitPriceCents() < 0) != (quantity < 0) ? std::numeric_limits<int64_t>::min()
                                                     : std::numeric_limits<int64_t>::max();
  return std::clamp(gross, -kMaxLineGrossCents, kMaxLineGrossCents);
}

int64_t CartItemEntity::subtotalCents() const {
  // Both discounts are bounded like the gross, so neither sum can overflow.
  const int64_t discounts = std::clamp(manualDiscountCents, -kMaxLineGrossCents, kMaxLineGrossCents) +
                            std::clamp(promoDiscountCents, -kMaxLineGrossCents, kMaxLineGrossCents);
  return std::max<int64_t>(0, grossCents() - discounts);
}

QString CartItemEntity::quantityLabel() const {
  if (!weightQty) return QStringLiteral("×%1").arg(quantity);
  QString priceUnit = product ? product->priceUnit : QString();
  if (priceUnit.isEmpty()) priceUnit = QStringLiteral("hora");
  QString saleUnit = product ? product->saleUnit : QString();
  if (saleUnit.isEmpty()) saleUnit = priceUnit;
  return formatSoldQty(priceUnit, saleUnit, *weightQty);
}

CartItemEntity CartItemEntity::copyWith(const CartItemChanges& changes) const {
  CartItemEntity copy = *this;
  if (changes.quantity) copy.quantity = *changes.quantity;
  if (changes.weightQty) copy.weightQty = changes.weightQty;
  if (changes.promoDiscountCents) copy.promoDiscountCents = *changes.promoDiscountCents;
  return copy;
}

}  // namespace morvia
