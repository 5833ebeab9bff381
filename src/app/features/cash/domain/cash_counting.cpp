/*
 * Turns counted pieces or typed pesos into cents with overflow-checked integer arithmetic, and
 * takes the cash settings from an optional row.
 */
#include "features/cash/domain/cash_counting.h"

namespace morvia {

// Built on first use and kept until the program ends, so the returned reference stays valid.
const QList<CashDenomination>& cashDenominations() {
  static const QList<CashDenomination> list{{20000, true}, {10000, true}, {5000, true}, {2000, true}, {1000, true},
                                            {500, false},  {100, false},  {50, false},  {10, false}};
  return list;
}

// Two 20000 notes and three 100 coins give 2000000 × 2 + 10000 × 3 = 4030000 cents. Each of the
// three steps can overflow, so each is checked.
std::optional<int64_t> totalFromCounts(const QMap<int64_t, int64_t>& counts) {
  int64_t total = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    int64_t cents = 0;
    int64_t piece = 0;
    if (__builtin_mul_overflow(it.key(), int64_t{100}, &cents)) return std::nullopt;
    if (__builtin_mul_overflow(cents, it.value(), &piece)) return std::nullopt;
    if (__builtin_add_overflow(total, piece, &total)) return std::nullopt;
  }
  return total;
}

std::optional<int64_t> centsFromPesos(int64_t pesos) {
  int64_t cents = 0;
  if (__builtin_mul_overflow(pesos, int64_t{100}, &cents)) return std::nullopt;
  return cents;
}

CashParameters cashParametersFrom(const std::optional<db::Parameter>& row) {
  if (!row) return CashParameters{};
  return CashParameters{row->blindCashCount, row->requireOpenShift};
}

}  // namespace morvia
