#include "features/pos/domain/sale_quantity.h"

namespace morvia {

SaleQuantityTooLarge::SaleQuantityTooLarge()
    : Failure(QStringLiteral("La cantidad máxima por línea es %1.").arg(kMaxSaleLineQuantity)) {}

void checkSaleLineQuantity(int64_t quantity) {
  if (quantity > kMaxSaleLineQuantity) throw SaleQuantityTooLarge();
}

}  // namespace morvia
