/*
 * Copies a session's totals into a summary from which the expected cash is derived: 50000 opening,
 * 120000 cash sales, 10000 in and 30000 out give 150000 cents.
 */
#include "features/cash/domain/cash_arqueo.h"

namespace morvia {

CashArqueo CashArqueo::fromTotals(int64_t openingCashCents, const db::CashSessionTotals& totals) {
  CashArqueo arqueo;
  arqueo.cashInCents = totals.inCents;
  arqueo.cashOutCents = totals.outCents;
  arqueo.openingCashCents = openingCashCents;
  // Of the sales, this part alone enters expectedCashCents.
  arqueo.cashSalesCents = totals.cashEquivalentCents;
  arqueo.saleCount = totals.saleCount;
  arqueo.salesTotalCents = totals.salesTotalCents;
  for (const auto& m : totals.methods) arqueo.methods.append(CashMethodLine{m.label, m.amountCents, m.isCashEquivalent});
  return arqueo;
}

}  // namespace morvia
