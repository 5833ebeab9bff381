// The cash session values: the closing classification, the movement reasons and their
// codes, counting by denomination, the cash parameters and the arqueo built from totals.
#include "features/cash/domain/cash_arqueo.h"
#include "features/cash/domain/cash_counting.h"
#include "features/cash/domain/cash_movement.h"
#include "features/cash/domain/cash_session_entity.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <limits>

namespace morvia {
namespace {

using R = CashMovementReason;

// The count decides first: without one the session is sinConteo whatever the difference says. With
// one, the sign of the difference decides, and a missing difference reads as 0. A count of 0 is
// still a count, so the last case is a shortage and not sinConteo.
TEST(CashModel, DifferenceClassification) {
  struct Case {
    std::optional<int64_t> counted;
    std::optional<int64_t> difference;
    CashDifference expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, std::nullopt, CashDifference::sinConteo},
      {std::nullopt, 500, CashDifference::sinConteo},  // a stored difference without a count is ignored
      {1000, std::nullopt, CashDifference::cuadrada},
      {1000, 0, CashDifference::cuadrada},
      {1000, 1, CashDifference::sobrante},
      {1000, -1, CashDifference::faltante},
      {0, -3'200'000, CashDifference::faltante},
  };
  for (const auto& c : cases) {
    CashSessionEntity s;
    s.countedCashCents = c.counted;
    s.differenceCents = c.difference;
    // The -1 only fills the message when a value is absent; it takes no part in the check.
    EXPECT_EQ(s.difference(), c.expected) << c.counted.value_or(-1) << " / " << c.difference.value_or(-1);
  }
}

// One table pins the order, the code, the label and the direction of every reason. The codes are
// what the rows store, so changing one would leave older rows to the fallback by kind.
TEST(CashModel, ReasonsCodesLabelsAndDirections) {
  const std::vector<std::tuple<R, QString, QString, bool>> table{
      {R::withdrawal, "withdrawal", "Retiro a bóveda o banco", false},
      {R::expense, "expense", "Gasto o pago en efectivo", false},
      {R::refund, "refund", "Devolución a cliente", false},
      {R::otherOut, "other_out", "Otra salida", false},
      {R::deposit, "deposit", "Ingreso de efectivo o sencillo", true},
      {R::otherIn, "other_in", "Otra entrada", true},
  };
  // An assertion that stops the test, since the loop indexes both lists by the same number.
  ASSERT_EQ(kCashMovementReasons.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& [reason, code, label, in] = table[i];
    EXPECT_EQ(kCashMovementReasons[i], reason) << "screen order";
    EXPECT_EQ(cashMovementCode(reason), code);
    EXPECT_EQ(cashMovementLabel(reason), label);
    EXPECT_EQ(cashMovementIsIn(reason), in);
    EXPECT_EQ(cashMovementKind(reason), in ? "in" : "out");
    // Passes the opposite kind on purpose: a known code must win over a kind that contradicts it.
    EXPECT_EQ(cashMovementReasonFromCode(code, in ? "out" : "in"), reason) << "the code decides over the kind";
  }
}

// An unknown code keeps only its direction. Exactly "in" gives otherIn, and anything else, an
// empty kind or "IN" included, gives otherOut.
TEST(CashModel, FromCodeFallsBackOnTheKind) {
  EXPECT_EQ(cashMovementReasonFromCode("deposit", "out"), R::deposit);
  EXPECT_EQ(cashMovementReasonFromCode("tip", "in"), R::otherIn);
  EXPECT_EQ(cashMovementReasonFromCode("tip", "out"), R::otherOut);
  EXPECT_EQ(cashMovementReasonFromCode("tip", ""), R::otherOut);
  EXPECT_EQ(cashMovementReasonFromCode("Withdrawal", "out"), R::otherOut) << "codes are case-sensitive";
  EXPECT_EQ(cashMovementReasonFromCode("Withdrawal", "IN"), R::otherOut) << "so is the kind";
  EXPECT_EQ(cashMovementReasonFromCode("", "in"), R::otherIn);
}

TEST(CashModel, DenominationsAndTotalFromCounts) {
  QList<int64_t> pesos;
  QList<bool> bills;
  for (const auto& d : cashDenominations()) {
    pesos.append(d.pesos);
    bills.append(d.isBill);
  }
  EXPECT_EQ(pesos, (QList<int64_t>{20000, 10000, 5000, 2000, 1000, 500, 100, 50, 10}));
  EXPECT_EQ(bills, (QList<bool>{true, true, true, true, true, false, false, false, false}));

  EXPECT_EQ(totalFromCounts({}), 0);
  // 2 x 20.000 + 3 x 500 + 10 = 41.510 pesos, returned in cents.
  EXPECT_EQ(totalFromCounts({{20000, 2}, {500, 3}, {10, 1}}), 4'151'000);
  // A denomination counted 0 times adds nothing: 20.000 + 300 = 20.300 pesos.
  EXPECT_EQ(totalFromCounts({{10000, 2}, {100, 3}, {50, 0}}), 2'030'000);

  // Counts that do not fit in cents are no value, never a wrapped-round amount.
  const int64_t huge = std::numeric_limits<int64_t>::max() / 100;
  // `huge` is the largest number of pesos that still converts to cents, so 20.000 times that
  // cannot fit.
  EXPECT_EQ(totalFromCounts({{20000, huge}}), std::nullopt);
  EXPECT_EQ(totalFromCounts({{10, std::numeric_limits<int64_t>::max()}}), std::nullopt);
  const int64_t half = std::numeric_limits<int64_t>::max() / 2000 / 2 + 1;  // each fits, the sum does not
  // In cents the $10 row takes about a quarter of the int64_t range, so one more $10.000 note
  // still fits.
  EXPECT_EQ(totalFromCounts({{10, half}, {10000, 1}}).has_value(), true);
  EXPECT_EQ(totalFromCounts({{10, 2 * half}, {20, 2 * half}}), std::nullopt);

  EXPECT_EQ(centsFromPesos(15000), 1'500'000);
  // The first peso amount whose cents overflow.
  EXPECT_EQ(centsFromPesos(std::numeric_limits<int64_t>::max() / 100 + 1), std::nullopt);
}

TEST(CashModel, ParametersDefaultWithoutRowElseCopied) {
  EXPECT_EQ(cashParametersFrom(std::nullopt), (CashParameters{true, false}));
  db::Parameter row;
  // Both fields are set against the defaults, so the result can only come from the row.
  row.blindCashCount = false;
  row.requireOpenShift = true;
  EXPECT_EQ(cashParametersFrom(row), (CashParameters{false, true}));
}

// Expected cash is 1.000.000 + 500.000 - 800.000 + 2.500.000 = 3.200.000 cents. The opening float
// is passed apart, since the totals do not carry it.
TEST(CashModel, ArqueoFromTotalsAndExpectedCash) {
  EXPECT_EQ(CashArqueo{}.expectedCashCents(), 0);
  db::CashSessionTotals totals;
  totals.inCents = 500'000;
  totals.outCents = 800'000;
  totals.saleCount = 3;
  totals.salesTotalCents = 4'000'000;
  totals.cashEquivalentCents = 2'500'000;
  // The two cash lines, 1.400.000 and 1.100.000, add up to the cash total above, and all three to
  // the sales total. The arqueo keeps label, cents, cash flag and order, and drops the code.
  totals.methods = {{"card_debit", "Débito", 1'500'000, false}, {"cash", "Efectivo", 1'400'000, true},
                    {"vale", "vale", 1'100'000, true}};
  const auto a = CashArqueo::fromTotals(1'000'000, totals);
  EXPECT_EQ(a.openingCashCents, 1'000'000);
  EXPECT_EQ(a.cashInCents, 500'000);
  EXPECT_EQ(a.cashOutCents, 800'000);
  EXPECT_EQ(a.cashSalesCents, 2'500'000);
  EXPECT_EQ(a.saleCount, 3);
  EXPECT_EQ(a.salesTotalCents, 4'000'000);
  EXPECT_EQ(a.methods, (QList<CashMethodLine>{{"Débito", 1'500'000, false}, {"Efectivo", 1'400'000, true},
                                              {"vale", 1'100'000, true}}));
  EXPECT_EQ(a.expectedCashCents(), 3'200'000);
}

TEST(CashModel, RowsToValues) {
  db::LocalShift row;
  row.id = "s1";
  row.deviceId = "d1";
  row.cashierName = "Ana";
  row.openingCashCents = 100;
  row.openingNotes = "n";
  row.openedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 3));
  row.closedByCashierName = "Bea";
  row.countedCashCents = 90;
  row.expectedCashCents = 100;
  row.differenceCents = -10;
  row.closingNotes = "c";
  row.closedAt = QDateTime(QDate(2026, 3, 5), QTime(18, 40));
  // The entity has no field for it, so the comparison below holds without it.
  row.serverId = "ignored";
  const CashSessionEntity e = toEntity(row);
  // Fills the entity by position, so a field added or moved in the struct has to be matched here.
  EXPECT_EQ(e, (CashSessionEntity{"s1", "d1", "Ana", 100, "n", row.openedAt, "Bea", 90, 100, -10, "c", row.closedAt}));
  EXPECT_FALSE(e.isOpen());

  db::LocalCashMovement m;
  // Kind and reason disagree, and the entity follows the reason.
  m.kind = "out";
  m.reason = "deposit";
  m.amountCents = 350'000;
  m.notes = "x";
  EXPECT_EQ(toMovementEntity(m), (CashMovementEntity{R::deposit, 350'000, "x"}));
}

}  // namespace
}  // namespace morvia
