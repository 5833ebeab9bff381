#pragma once
// The count summary of one cash session: opening float, movements in and out and the
// completed sales attached to it, by payment method. Computed when needed, never stored.
#include "database/daos/cash_sessions_dao.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

namespace morvia {

struct CashMethodLine {
  QString label;  // the payment kind's label, or the method code when no kind has it
  int64_t amountCents = 0;
  bool isCashEquivalent = false;  // false when no payment kind has the code
  friend bool operator==(const CashMethodLine&, const CashMethodLine&) = default;
};

// The default value is the empty arqueo: every amount and count 0, no lines.
struct CashArqueo {
  int64_t cashInCents = 0;
  int64_t cashOutCents = 0;
  int64_t openingCashCents = 0;
  int64_t cashSalesCents = 0;
  int64_t saleCount = 0;
  int64_t salesTotalCents = 0;
  QList<CashMethodLine> methods;  // largest amount first

  // Opening float + cash-equivalent sales + cash in − cash out.
  int64_t expectedCashCents() const { return openingCashCents + cashSalesCents + cashInCents - cashOutCents; }

  // The session's opening float and its totals; the method code is dropped and the
  // order kept.
  static CashArqueo fromTotals(int64_t openingCashCents, const db::CashSessionTotals& totals);

  friend bool operator==(const CashArqueo&, const CashArqueo&) = default;
};

}  // namespace morvia
