#include "features/pos/domain/cart_item_entity.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "features/pos/domain/sale_quantity.h"

#include <algorithm>
#include <cmath>

namespace morvia {

int64_t weightedGrossCents(int64_t unitPriceCents, double quantity) {
  if (!std::isfinite(quantity) || !(quantity > 0)) return 0;
  // Held within a line's limit: the conversion of a larger double would be undefined.
  // Cut again after it, since beyond 2^53 a double's cents need not be whole pesos.
  const auto limit = static_cast<double>(kMaxLineGrossCents);
  return wholePesosCents(static_cast<int64_t>(std::clamp(quantityCents(unitPriceCents, quantity), -limit, limit)));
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
  // The unit price in whole pesos, as the document states it, times the quantity.
  const int64_t price = wholePesosCents(unitPriceCents());
  return std::clamp(saturatingMultiply(price, quantity), -kMaxLineGrossCents, kMaxLineGrossCents);
}

int64_t CartItemEntity::discountCents() const {
  // Both discounts are bounded like the gross, so their sum cannot overflow.
  const int64_t discounts = std::clamp(manualDiscountCents, -kMaxLineGrossCents, kMaxLineGrossCents) +
                            std::clamp(promoDiscountCents, -kMaxLineGrossCents, kMaxLineGrossCents);
  return wholePesosCents(discounts);
}

int64_t CartItemEntity::subtotalCents() const { return std::max<int64_t>(0, grossCents() - discountCents()); }

CartItemEntity CartItemEntity::inWholePesos() const {
  CartItemEntity stated = *this;
  stated.manualDiscountCents = wholePesosCents(std::clamp(manualDiscountCents, -kMaxLineGrossCents, kMaxLineGrossCents));
  stated.promoDiscountCents = discountCents() - stated.manualDiscountCents;
  return stated;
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
