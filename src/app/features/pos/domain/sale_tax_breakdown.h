#pragma once
// The tax split of a sale: IVA is taken out of the gross taxable total once for the
// whole sale, never per line and never added on top, in the whole pesos the boleta
// states (`documentTaxSplit`); the figures are kept in cents like every amount.
#include <cstdint>

namespace morvia {

struct SaleTaxBreakdown {
  int64_t totalCents = 0;   // taxable plus exempt gross
  int64_t exentoCents = 0;  // exempt gross, whole pesos
  int64_t netoCents = 0;    // taxable gross less tax, whole pesos
  int64_t ivaCents = 0;     // tax, whole pesos

  // A rate that is not above 0 gives no tax.
  static SaleTaxBreakdown fromAmounts(int64_t taxableCents, int64_t exemptCents, double ratePct);

  // Sums the items' amounts into taxable and exempt, then splits once.
  template <class Items, class IsExempt, class AmountOf>
  static SaleTaxBreakdown of(const Items& items, IsExempt isExempt, double ratePct, AmountOf amountOf) {
    int64_t taxable = 0;
    int64_t exempt = 0;
    for (const auto& item : items) (isExempt(item) ? exempt : taxable) += amountOf(item);
    return fromAmounts(taxable, exempt, ratePct);
  }

  friend bool operator==(const SaleTaxBreakdown&, const SaleTaxBreakdown&) = default;
};

}  // namespace morvia
