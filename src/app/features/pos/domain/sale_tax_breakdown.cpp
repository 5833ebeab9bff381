#include "features/pos/domain/sale_tax_breakdown.h"

#include "core/utils/money.h"

namespace morvia {

SaleTaxBreakdown SaleTaxBreakdown::fromAmounts(int64_t taxableCents, int64_t exemptCents, double ratePct) {
  // The shared split: tax = round(gross x rate / (100 + rate)), halves away from zero;
  // no tax for a rate that is not above 0.
  const TaxSplit split = splitGrossPrice(taxableCents, ratePct);
  return {taxableCents + exemptCents, exemptCents, split.net, split.tax};
}

}  // namespace morvia
