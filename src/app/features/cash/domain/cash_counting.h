#pragma once
// Counting the drawer: the Chilean bank notes and coins, totals of counted pieces and
// of typed whole pesos, and the organisation's two cash settings. Amounts that do not
// fit in 64-bit cents count as no value rather than wrapping round.
#include "database/tables/schema.h"

#include <QtCore/QList>
#include <QtCore/QMap>

#include <cstdint>
#include <optional>

namespace morvia {

struct CashDenomination {
  int64_t pesos = 0;
  bool isBill = false;
  friend bool operator==(const CashDenomination&, const CashDenomination&) = default;
};

// The nine denominations: notes 20000, 10000, 5000, 2000, 1000; coins 500, 100, 50, 10.
const QList<CashDenomination>& cashDenominations();

// The sum of pesos × 100 × count over the map (denomination in pesos → pieces counted);
// 0 for an empty map. None when a product or the sum does not fit.
std::optional<int64_t> totalFromCounts(const QMap<int64_t, int64_t>& counts);

// Whole pesos as cents; none when the result does not fit.
std::optional<int64_t> centsFromPesos(int64_t pesos);

struct CashParameters {
  bool blindCashCount = true;     // the expected cash stays hidden until the count is confirmed
  bool requireOpenShift = false;  // selling needs an open cash session
  friend bool operator==(const CashParameters&, const CashParameters&) = default;
};

// The defaults without a row; otherwise both flags copied from it.
CashParameters cashParametersFrom(const std::optional<db::Parameter>& row);

}  // namespace morvia
