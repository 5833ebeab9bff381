#include "features/pos/domain/cart_item_entity.h"

#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace morvia {

int64_t weightedGrossCents(int64_t unitPriceCents, double quantity) {
  const auto pesos = static_cast<double>(unitPriceCents / 100);
  return static_cast<int64_t>(std::trunc(pesos * quantity)) * 100;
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
  return unitPriceCents() * quantity;
}

int64_t CartItemEntity::subtotalCents() const {
  return std::max<int64_t>(0, grossCents() - (manualDiscountCents + promoDiscountCents));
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
