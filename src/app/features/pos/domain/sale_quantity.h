#pragma once
// The largest unit quantity a sale line may hold: the upload carries it in a 32-bit
// field, so a larger one is refused when it is set rather than wrapped on the wire.
#include "core/providers/failure.h"

#include <cstdint>
#include <limits>

namespace morvia {

inline constexpr int64_t kMaxSaleLineQuantity = std::numeric_limits<int32_t>::max();

// "La cantidad máxima por línea es 2147483647."
class SaleQuantityTooLarge : public Failure {
 public:
  SaleQuantityTooLarge();
};

// Throws SaleQuantityTooLarge when `quantity` does not fit.
void checkSaleLineQuantity(int64_t quantity);

}  // namespace morvia
