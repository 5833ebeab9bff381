#include "features/pos/domain/sale_tax_breakdown.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"

namespace morvia {

SaleTaxBreakdown SaleTaxBreakdown::fromAmounts(int64_t taxableCents, int64_t exemptCents, double ratePct) {
  // The split the boleta will state, in whole pesos: a split in cents shown rounded
  // would read a peso off the document (7521 + 1429 for a sale of 8951).
  const DocumentTaxSplit split = documentTaxSplit(taxableCents, exemptCents, ratePct);
  const auto cents = [](int64_t pesos) { return saturatingMultiply(pesos, 100); };
  return {taxableCents + exemptCents, cents(split.exento), cents(split.neto), cents(split.iva)};
}

}  // namespace morvia
