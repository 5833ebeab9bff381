#include "core/utils/money.h"
#include "core/utils/number_text.h"

#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

TEST(WeighUnits, PicksTheEntryUnit) {
  struct Case {
    QString stock;
    QString entry;
    EntryUnit expected;
  };
  const QString none;  // an absent unit
  const Case cases[] = {
      {"kg", "g", {1000, "g"}},
      {"g", "kg", {0.001, "kg"}},
      {"kg", "kg", {1, "kg"}},
      {"ml", "l", {0.001, "l"}},
      {"kg", none, {1000, "g"}},
      {"l", none, {1000, "ml"}},
      {"g", none, {1, "g"}},
      {"kg", "ml", {1000, "g"}},  // other dimension
      {"l", "kg", {1000, "ml"}},
      {"kg", "lb", {1000, "g"}},  // not in the table
      {"unit", "g", {1, "unit"}},
      {"KG", "g", {1, "KG"}},  // lookups are case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stock.toStdString() << " / " << c.entry.toStdString());
    EXPECT_EQ(weighEntryUnit(c.stock, c.entry), c.expected);
  }
  const EntryUnit absent = weighEntryUnit(none, QStringLiteral("kg"));
  EXPECT_EQ(absent.factor, 1);
  EXPECT_TRUE(absent.unit.isNull());

  EXPECT_TRUE(isWeighedStockUnit(QStringLiteral("ml")));
  EXPECT_FALSE(isWeighedStockUnit(QStringLiteral("Kg")));
  EXPECT_FALSE(isWeighedStockUnit(QString()));
}

// Every decimal the program shows, with the decimal comma (a quantity typed back into a
// field reads the same: no thousands grouping).
TEST(Quantities, ShortText) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      {3, "3"},
      {-2, "-2"},
      {0, "0"},
      {-0.0, "0"},
      {1.5, "1,5"},
      {0.25, "0,25"},
      {2.0004, "2"},
      {12.3456, "12,346"},
      {999.9996, "1000"},
      {0.1 + 0.2, "0,3"},
      {-0.0004, "0"},  // not "-0"
      // Exact ties round away from zero; printf's "%.3f" gives 1.062 and -1.062.
      {1.0625, "1,063"},
      {-1.0625, "-1,063"},
      {0.0625, "0,063"},
      // Not a tie: the double nearest 1.0005 lies just below it.
      {1.0005, "1"},
      {1e15, "1000000000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(decimalCommaText(c.value), QString::fromLatin1(c.expected));
    EXPECT_EQ(formatWeightQty(c.value), decimalCommaText(c.value));
  }
}

// Percentages and margins: always one decimal, the decimal comma, halves away from zero
// on the decimal as written.
TEST(Quantities, PercentagesHaveOneDecimalAndTheComma) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {{20, "20,0"}, {32.84, "32,8"}, {23.45, "23,5"}, {-2.25, "-2,3"}, {0.04, "0,0"}, {-0.04, "0,0"},
               {99.96, "100,0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(oneDecimalCommaText(c.value), QString::fromLatin1(c.expected));
  }
}

TEST(Quantities, StockQuantityWithUnit) {
  struct Case {
    double quantity;
    QString unit;
    QString suffix;
    const char* expected;
  };
  const Case cases[] = {
      {750, "g", "", "750 g"},
      {999, "g", "", "999 g"},
      {1000, "g", "", "1 kg"},
      {1500, "g", "", "1,5 kg"},
      {-1500, "g", "", "-1,5 kg"},
      {1200, "ml", "", "1,2 l"},
      {2.5, "kg", "", "2,5 kg"},
      {0.75, "l", "", "0,75 l"},
      // Already in kg or l: no second division by 1000.
      {1500, "kg", "", "1500 kg"},
      {2000, "l", "", "2000 l"},
      {12, "unit", " u.", "12 u."},
      {12, "unit", "", "12"},
      {1.25, "caja", " u.", "1,25 u."},
      {1500, "KG", " u.", "1500 u."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.quantity << ' ' << c.unit.toStdString());
    EXPECT_EQ(formatStockQty(c.quantity, c.unit, c.suffix), QString::fromLatin1(c.expected));
  }
}

TEST(Quantities, SoldQuantityWithUnit) {
  struct Case {
    QString stock;
    QString entry;
    double quantity;
    const char* expected;
  };
  const Case cases[] = {
      {"kg", "g", 0.25, "250 g"},
      {"kg", "g", 1.5, "1,5 kg"},
      {"kg", "g", 1, "1 kg"},
      {"kg", QString(), 0.5, "500 g"},
      {"l", QString(), 0.75, "750 ml"},
      {"kg", "kg", 0.5, "0,5 kg"},  // factor 1: always the stock unit
      {"g", "kg", 500, "500 g"},
      {"unit", QString(), 3, "3 unit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.quantity << ' ' << c.stock.toStdString());
    EXPECT_EQ(formatSoldQty(c.stock, c.entry, c.quantity), QString::fromLatin1(c.expected));
  }
}

// A count and its noun: the singular for exactly one, the thousands dot from 1.000 on.
TEST(Quantities, CountWithItsNoun) {
  struct Case {
    int64_t count;
    const char* expected;
  };
  const Case cases[] = {
      {0, "0 servicios"},
      {1, "1 servicio"},
      {2, "2 servicios"},
      {-1, "-1 servicios"},
      {1000, "1.000 servicios"},
      {1000011, "1.000.011 servicios"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(countText(c.count, QStringLiteral("servicio"), QStringLiteral("servicios")), QString::fromUtf8(c.expected));
    // The noun alone, as a caption under a count shown large, agrees with it.
    EXPECT_EQ(countNoun(c.count, QStringLiteral("servicio"), QStringLiteral("servicios")),
              QString::fromUtf8(c.expected).section(QLatin1Char(' '), 1));
  }
  EXPECT_EQ(countNumber(10000), QStringLiteral("10.000"));
}

}  // namespace
}  // namespace morvia
