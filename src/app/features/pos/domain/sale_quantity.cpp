/*
 * Refuses sale lines whose quantity or gross passes the limits, by throwing failures worded for
 * the cashier; a line within them returns quietly.
 */
#include "features/pos/domain/sale_quantity.h"

#include "core/utils/money.h"
#include "features/pos/domain/cart_item_entity.h"

#include <cmath>

namespace morvia {

namespace {

SaleLineRefused grossTooLarge() { return SaleLineRefused(QStringLiteral("La línea supera el monto máximo permitido.")); }

}  // namespace

SaleQuantityTooLarge::SaleQuantityTooLarge()
    : Failure(QStringLiteral("La cantidad máxima por línea es %1.").arg(kMaxSaleLineQuantity)) {}

void checkSaleLineQuantity(int64_t quantity) {
  if (quantity > kMaxSaleLineQuantity) throw SaleQuantityTooLarge();
}

void checkSaleLineGross(int64_t unitPriceCents, int64_t quantity) {
  int64_t gross = 0;
  // The overflow test runs first, since `gross` is usable only without one. For example, 1000000
  // cents times 2147483647 fits 64 bits but passes the limit and is refused. The lower bound
  // covers negative prices.
  if (__builtin_mul_overflow(unitPriceCents, quantity, &gross) || gross > kMaxLineGrossCents ||
      gross < -kMaxLineGrossCents)
    throw grossTooLarge();
}

void checkWeighedQuantity(int64_t unitPriceCents, double quantity) {
  if (!std::isfinite(quantity) || !(quantity > 0)) throw SaleLineRefused(QStringLiteral("La cantidad no es válida."));
  if (quantity > kMaxWeighedQuantity)
    throw SaleLineRefused(QStringLiteral("La cantidad máxima por línea es %1.").arg(kMaxWeighedQuantity, 0, 'f', 0));
  // Computed as a double, so a huge product is compared with the limit instead of overflowing an
  // integer.
  const double gross = quantityCents(unitPriceCents, quantity);
  if (std::fabs(gross) > static_cast<double>(kMaxLineGrossCents)) throw grossTooLarge();
}

}  // namespace morvia
