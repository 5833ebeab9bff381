#pragma once
// The limits of one sale line. The upload carries a unit quantity in a 32-bit field, so a
// larger one is refused when it is set rather than wrapped on the wire; a weighed or
// hourly line holds at most kMaxWeighedQuantity of its price unit; and no line's gross
// passes kMaxLineGrossCents, so that the sale's sums can never overflow.
#include "core/providers/failure.h"

#include <cstdint>
#include <limits>

namespace morvia {

inline constexpr int64_t kMaxSaleLineQuantity = std::numeric_limits<int32_t>::max();
inline constexpr double kMaxWeighedQuantity = 99'999;
// Ten trillion pesos.
inline constexpr int64_t kMaxLineGrossCents = 1'000'000'000'000'000;

// "La cantidad máxima por línea es 2147483647."
class SaleQuantityTooLarge : public Failure {
 public:
  SaleQuantityTooLarge();
};

// A line that cannot be made: its message says why.
class SaleLineRefused : public Failure {
 public:
  using Failure::Failure;
};

// Throws SaleQuantityTooLarge when `quantity` does not fit.
void checkSaleLineQuantity(int64_t quantity);
// Throws SaleLineRefused unless `quantity` units at `unitPriceCents` stay within
// kMaxLineGrossCents ("La línea supera el monto máximo permitido.").
void checkSaleLineGross(int64_t unitPriceCents, int64_t quantity);
// Throws SaleLineRefused unless the weight (or hours) is a number above 0 ("La cantidad
// no es válida."), at most kMaxWeighedQuantity ("La cantidad máxima por línea es 99999.")
// and its gross stays within kMaxLineGrossCents.
void checkWeighedQuantity(int64_t unitPriceCents, double quantity);

}  // namespace morvia
