/*
 * Pins the arithmetic and text of peso amounts: digit grouping, tax splits, and conversions
 * between cents and pesos that refuse or hold what 64 bits cannot carry. Amounts are plain
 * integers, in cents for some functions and whole pesos for others, so passing the wrong unit is
 * off by a factor of 100. Two rules recur in the tables: cents are cut toward zero when they
 * become pesos, while computed tax is rounded with halves away from zero.
 */
#include "core/utils/checked_money.h"
#include "core/utils/money.h"

#include "test_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace morvia {
namespace {

TEST(MoneyText, FormatsGroupedPesos) {
  struct Case {
    int64_t value;
    const char* thousands;
    const char* clp;  // formatCLP of the value as cents
  };
  // The same number is read two ways: formatThousands groups it as it stands, while formatCLP
  // first cuts cents to pesos, so -150 gives "-150" and "$-1". The smallest int64_t has no
  // positive counterpart, so code that negates before formatting would overflow on the last row.
  const Case cases[] = {
      {0, "0", "$0"},
      // Cents are cut toward zero, as a document cuts a line's price: a field seeded
      // with an amount shows the same pesos as the list beside it.
      {49, "49", "$0"},
      {-49, "-49", "$0"},  // no "-0"
      {50, "50", "$0"},
      {-99, "-99", "$0"},
      {99, "99", "$0"},
      {-150, "-150", "$-1"},
      {149, "149", "$1"},
      {999, "999", "$9"},
      {1000, "1.000", "$10"},
      {100000, "100.000", "$1.000"},
      {123456, "123.456", "$1.234"},
      {1234567, "1.234.567", "$12.345"},
      {-1234, "-1.234", "$-12"},
      {-150000, "-150.000", "$-1.500"},
      {std::numeric_limits<int64_t>::max(), "9.223.372.036.854.775.807", "$92.233.720.368.547.758"},
      {std::numeric_limits<int64_t>::min(), "-9.223.372.036.854.775.808", "$-92.233.720.368.547.758"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(formatThousands(c.value), QString::fromLatin1(c.thousands));
    EXPECT_EQ(formatCLP(c.value), QString::fromLatin1(c.clp));
  }
  // The argument is already in pesos, so nothing is divided by 100: -1500 here gives the text that
  // formatCLP gives for -150000.
  EXPECT_EQ(formatCLPFromPesos(-1500), QStringLiteral("$-1.500"));
  EXPECT_EQ(formatCLPFromPesos(0), QStringLiteral("$0"));
}

// The split a document states, which every screen and ticket shows beside it.
TEST(DocumentTaxSplit, SplitsWholePesosAsTheDocumentDoes) {
  struct Case {
    const char* name;
    DocumentTaxSplit split;
    DocumentTaxSplit expected;
  };
  // 92233720368547758, the largest number of whole pesos whose value in cents still fits in
  // int64_t.
  constexpr int64_t kHuge = std::numeric_limits<int64_t>::max() / 100;
  // Expected values are net, exempt and tax. For gross 8951 at 19 %, 8951 / 1.19 is 7521.85, so
  // the net is 7522 and the tax the remaining 1429. The exempt amount stays out of the division:
  // 1190 splits into 1000 and 190 with 500 beside it. From a net amount the tax is added on top:
  // 19 % of 333 is 63.27, so 63.
  const Case cases[] = {
      {"gross 8951", splitGrossPesos(8951, 0, 19), {7522, 0, 1429}},
      {"gross 1190 and 500 exempt", splitGrossPesos(1190, 500, 19), {1000, 500, 190}},
      {"gross 4", splitGrossPesos(4, 0, 19), {3, 0, 1}},
      {"gross without a rate", splitGrossPesos(1190, 0, 0), {1190, 0, 0}},
      {"gross refund", splitGrossPesos(-1190, 0, 19), {-1000, 0, -190}},
      {"net 333", splitNetPesos(333, 0, 19), {333, 0, 63}},
      {"net 1000 and 10 exempt", splitNetPesos(1000, 10, 19), {1000, 10, 190}},
      // Half a peso of tax rounds away from zero.
      {"net 50 at 1 %", splitNetPesos(50, 0, 1), {50, 0, 1}},
      // The widest amount a cent figure holds: no overflow on the way.
      {"gross huge", splitGrossPesos(kHuge, 0, 19), {77507328040796435, 0, 14726392327751323}},
      // Cents are cut to pesos first: 8951,50 taxable and 0,49 exempt.
      {"from cents", documentTaxSplit(895150, 49, 19.0), {7522, 0, 1429}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.split, c.expected);
    EXPECT_EQ(c.split.total(), c.expected.neto + c.expected.exento + c.expected.iva);
  }
  EXPECT_EQ(centsToPesos(150), 1);
  // Cut toward zero; rounding down would give -2.
  EXPECT_EQ(centsToPesos(-150), -1);
  EXPECT_EQ(centsToPesos(199), 1);
}

TEST(MoneyText, GroupsDigitRunsAsGiven) {
  EXPECT_EQ(groupDigits(u""), QString());
  // The input is text, not a number, so leading zeros survive and count toward the groups of
  // three, taken from the right.
  EXPECT_EQ(groupDigits(u"0012"), QStringLiteral("0.012"));
  EXPECT_EQ(groupDigits(u"123"), QStringLiteral("123"));
  EXPECT_EQ(groupDigits(u"000000"), QStringLiteral("000.000"));
}

TEST(TaxSplit, SplitsGrossAmounts) {
  struct Case {
    int64_t gross;
    double rate;
    bool exempt;
    TaxSplit expected;
  };
  // The tax inside a gross amount is gross x rate / (100 + rate): 4 x 19 / 119 is 0.64, which
  // rounds to 1 and leaves 3 net. Exempt, negative and zero-rate cases keep the whole amount as
  // net. That differs from splitGrossPesos, where a refund of -1190 does split, into -1000 and
  // -190.
  const Case cases[] = {
      {1, 19, false, {1, 0}},  // 0.16 rounds to 0
      {2, 19, false, {2, 0}},  // 0.32
      {3, 19, false, {3, 0}},  // 0.48
      {4, 19, false, {3, 1}},  // 0.64
      {9, 19, false, {8, 1}},  // 1.44
      {1000, 19, false, {840, 160}},
      {1190, 19, false, {1000, 190}},
      {119000, 19, false, {100000, 19000}},
      {1190, 19, true, {1190, 0}},
      {1190, 0, false, {1190, 0}},
      {500, 0, false, {500, 0}},
      {1190, -19, false, {1190, 0}},
      {0, 19, false, {0, 0}},
      {-1190, 19, false, {-1190, 0}},
      // Exact halves round away from zero (banker's rounding would give 2 and 0).
      {5, 100, false, {2, 3}},
      {1, 100, false, {0, 1}},
      {1050, 5, false, {1000, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gross << " at " << c.rate << (c.exempt ? " exempt" : ""));
    const TaxSplit split = splitGrossPrice(c.gross, c.rate, c.exempt);
    EXPECT_EQ(split.net, c.expected.net);
    EXPECT_EQ(split.tax, c.expected.tax);
  }
  // A rate that is not a finite number counts as no tax, so the amount comes back whole.
  EXPECT_EQ(splitGrossPrice(1190, std::numeric_limits<double>::quiet_NaN()), (TaxSplit{1190, 0}));
  EXPECT_EQ(splitGrossPrice(1190, std::numeric_limits<double>::infinity()), (TaxSplit{1190, 0}));
}

TEST(TaxSplit, AddsTaxToNet) {
  EXPECT_EQ(grossFromNet(1000, 19), 1190);
  EXPECT_EQ(grossFromNet(100000, 19), 119000);
  EXPECT_EQ(grossFromNet(5, 10), 6);    // 0.5 rounds up
  EXPECT_EQ(grossFromNet(25, 10), 28);  // 2.5 rounds up, not to even
  EXPECT_EQ(grossFromNet(1000, 0), 1000);
  EXPECT_EQ(grossFromNet(1000, -5), 1000);
  EXPECT_EQ(grossFromNet(0, 19), 0);
  // A negative net comes back unchanged, not as -119.
  EXPECT_EQ(grossFromNet(-100, 19), -100);
  EXPECT_EQ(grossFromNet(1000, std::numeric_limits<double>::quiet_NaN()), 1000);
}

}  // namespace
}  // namespace morvia

namespace morvia {
namespace {
TEST(CheckedMoney, NeverWraps) {
  constexpr int64_t max = std::numeric_limits<int64_t>::max();
  constexpr int64_t min = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(checkedAdd(2, 3), 5);
  EXPECT_EQ(checkedAdd(max, 1), std::nullopt);
  EXPECT_EQ(checkedAdd(min, -1), std::nullopt);
  // The product would be 9223372036854775900, just 93 above the int64_t maximum.
  EXPECT_EQ(checkedMultiply(92233720368547759, 100), std::nullopt);
  EXPECT_EQ(checkedMultiply(-3, 4), -12);
  EXPECT_EQ(saturatingAdd(max, 5), max);
  EXPECT_EQ(saturatingAdd(min, -5), min);
  EXPECT_EQ(saturatingMultiply(max, 2), max);
  EXPECT_EQ(saturatingMultiply(min, 2), min);
  // Negating the minimum gives one more than the maximum, so the result is held at the top.
  EXPECT_EQ(saturatingMultiply(min, -1), max);
  EXPECT_EQ(pesosToCents(1500), 150000);
  EXPECT_EQ(pesosToCents(kMaxPesos), kMaxPesos * 100);
  EXPECT_EQ(pesosToCents(kMaxPesos + 1), std::nullopt);
  // pesosToCents refuses negative amounts, while pesosInCents in the next test accepts them and
  // turns -15 into -1500.
  EXPECT_EQ(pesosToCents(-1), std::nullopt);
  EXPECT_EQ(pesosToCents(max), std::nullopt);
}

// The figures a document states in whole pesos, made in cents: every result is a whole
// number of pesos, cut or rounded as each helper says.
TEST(CentsFromPesos, GiveWholePesosCutOrRoundedAsTheDocumentStatesThem) {
  constexpr int64_t max = std::numeric_limits<int64_t>::max();
  constexpr int64_t min = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(pesosInCents(890), 89000);
  EXPECT_EQ(pesosInCents(-15), -1500);
  EXPECT_EQ(pesosInCents(max / 10), max) << "held at the limit, never wrapped";
  EXPECT_EQ(pesosInCents(min / 10), min);

  const std::pair<int64_t, int64_t> cut[] = {
      {89050, 89000}, {56850, 56800}, {99, 0}, {-150, -100}, {0, 0}, {max, max / 100 * 100}};
  for (const auto& [cents, whole] : cut) EXPECT_EQ(wholePesosCents(cents), whole) << cents;

  // Rounding happens once, from the fraction straight to pesos: 56849.6 cents is 568.496 pesos, so
  // 568. Rounding to 56850 cents first would then give 569.
  const std::pair<double, int64_t> rounded[] = {
      {56849.6, 56800}, {56850, 56900}, {-150, -200}, {49.9, 0}, {50, 100}, {-49.9, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& [cents, whole] : rounded) EXPECT_EQ(roundedPesosCents(cents), whole) << cents;
  // Converting a double outside the int64_t range is undefined in C++, so the value must be
  // limited before the cast. Only the sign and the whole-peso rule are checked, not the exact
  // figure.
  EXPECT_GT(roundedPesosCents(1e30), 0) << "beyond 64 bits: held, not undefined";
  EXPECT_EQ(roundedPesosCents(1e30) % 100, 0);
  EXPECT_LT(roundedPesosCents(-std::numeric_limits<double>::infinity()), 0);

  struct Line {
    int64_t unitPriceCents;
    double quantity;
    double cents;
  };
  // The unit price is cut to pesos before multiplying, and the product is cut again. In the first
  // row, keeping the price's cents would give 1299.99 x 0.755 = 981.49 and charge one peso more.
  // Likewise 99 cents times 5 is 0, not 4 pesos. A quantity that is not finite yields 0.
  const Line lines[] = {
      {129999, 0.755, 98000},  // 1 299 x 0.755 = 980.745 -> 980 pesos
      {250000, 0.333, 83200},
      {89050, 1, 89000},  // the price's cents are not charged
      {99, 5, 0},
      {-89050, 1, -89000},
      {100, std::numeric_limits<double>::quiet_NaN(), 0},
      {100, std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& l : lines) EXPECT_EQ(quantityCents(l.unitPriceCents, l.quantity), l.cents) << l.unitPriceCents;
}
}  // namespace
}  // namespace morvia
