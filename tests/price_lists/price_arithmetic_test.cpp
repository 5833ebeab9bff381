// The arithmetic of list prices: rounding modes and their floor of 1, adjustments,
// the base of an adjustment, the typed percentage and price, and the short texts.
#include "features/price_lists/domain/price_arithmetic.h"
#include "features/price_lists/domain/price_row_figures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvia {
namespace {

const QString kMinus = QString(QChar(0x2212));

TEST(PriceArithmetic, RoundPriceEveryModeAndTheFloorOfOne) {
  struct Case {
    int64_t pesos;
    PriceRounding mode;
    int64_t expected;
  };
  const Case cases[] = {
      {1245, PriceRounding::none, 1245},   {1245, PriceRounding::tens, 1250},  // half away from zero
      {1244, PriceRounding::tens, 1240},   {1250, PriceRounding::hundreds, 1300},
      {1249, PriceRounding::hundreds, 1200}, {2189, PriceRounding::ninety, 2190},
      {1790, PriceRounding::ninety, 1790}, {40, PriceRounding::ninety, 1},     // 0 - 10 is below 1
      {0, PriceRounding::none, 1},         {-50, PriceRounding::none, 1},
      {4, PriceRounding::tens, 1},         {49, PriceRounding::hundreds, 1},
      {150, PriceRounding::ninety, 190},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundPrice(c.pesos, c.mode), c.expected) << c.pesos << " mode " << static_cast<int>(c.mode);
  }
}

TEST(PriceArithmetic, AdjustPrice) {
  struct Case {
    int64_t pesos;
    PriceRounding mode;
    double percent;
    int64_t expected;
  };
  const Case cases[] = {
      {1990, PriceRounding::none, 10, 2189},     {1990, PriceRounding::tens, 10, 2190},
      {1990, PriceRounding::hundreds, 10, 2200}, {1990, PriceRounding::ninety, 10, 2190},
      {1990, PriceRounding::ninety, -10, 1790},  {1990, PriceRounding::none, 5, 2090},  // 2089.5 rounds up
      {1990, PriceRounding::none, -100, 1},      {1000, PriceRounding::none, 12.5, 1125},
  };
  for (const auto& c : cases) EXPECT_EQ(adjustPrice(c.pesos, c.mode, c.percent), c.expected) << c.pesos << " " << c.percent;
  // A huge percentage stops at the largest price instead of overflowing.
  EXPECT_EQ(adjustPrice(1990, PriceRounding::none, 1e300), kMaxPricePesos);
}

TEST(PriceArithmetic, AdjustBaseFollowsTheListTerms) {
  PriceRowItem row;
  row.generalPriceCents = 119099;  // 1.190 pesos and 99 cents: truncated
  row.taxRate = 19;
  EXPECT_EQ(adjustBasePesos(row, AdjustBase::general, 5000, true), 1190);
  EXPECT_EQ(adjustBasePesos(row, AdjustBase::general, 5000, false), 1000);  // the net part
  EXPECT_EQ(adjustBasePesos(row, AdjustBase::current, 5000, false), 5000);
  // Without an own price the current base falls back to the general one, net for a net list.
  EXPECT_EQ(adjustBasePesos(row, AdjustBase::current, std::nullopt, false), 1000);
  row.taxRate = 0;  // exempt
  EXPECT_EQ(adjustBasePesos(row, AdjustBase::general, std::nullopt, false), 1190);
}

TEST(PriceArithmetic, ReadingThePercentage) {
  struct Case {
    QString text;
    bool lower;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"10", false, 10},      {"12,5", false, 12.5},  {"12.5", false, 12.5}, {"10", true, -10},
      {"0", false, {}},       {"", false, {}},        {",", false, {}},      {"1,2,3", false, {}},
      {"0,0", true, {}},      {"abc", false, {}},     {"-5", false, {}},
      {QString(400, QChar('9')), false, {}},  // does not fit a double: no value
  };
  for (const auto& c : cases) {
    const auto got = readAdjustPercent(c.text, c.lower);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text.toStdString();
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text.toStdString();
    }
  }
}

TEST(PriceArithmetic, ReadingATypedPrice) {
  struct Case {
    const char* text;
    std::optional<int64_t> pesos;
  };
  // The item reader takes what every peso field takes, within the same fifteen digits.
  const Case cases[] = {
      {"1.990", 1990},
      {"5", 5},
      {"999.999.999.999.999", 999'999'999'999'999},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"12a", std::nullopt},
      {"1.5", std::nullopt},  // a decimal, never 15
      {"1,5", std::nullopt},
      {"-1", std::nullopt},
      {"1.000.000.000.000.000", std::nullopt},  // sixteen digits
      {"92.233.720.368.547.758", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readTypedPesos(QString::fromUtf8(c.text)), c.pesos);
  }
}

TEST(PriceArithmetic, DiffTexts) {
  struct Case {
    std::optional<double> value;
    QString expected;
  };
  const Case cases[] = {
      {std::nullopt, ""}, {0.0, "="},          {0.04, "="},         {-0.049, "="},
      {12.34, "+12%"},    {2.34, "+2,3%"},     {2.03, "+2%"},       {2.96, "+3%"},
      {-5.5, kMinus + "5,5%"}, {10.0, "+10%"}, {9.96, "+10%"},      {-12.5, kMinus + "13%"},
      {2.25, "+2,3%"},  // half away from zero on the decimal (printf would say 2,2)
      {0.05, "+0,1%"},  {-2.35, kMinus + "2,4%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatDiffPct(c.value), c.expected) << (c.value ? *c.value : -999);
  }
}

TEST(PriceArithmetic, OneDecimalRoundsHalvesAwayFromZero) {
  EXPECT_EQ(oneDecimalText(0.25), "0,3");
  EXPECT_EQ(oneDecimalText(0.35), "0,4");
  EXPECT_EQ(oneDecimalText(23.45), "23,5");
  EXPECT_EQ(oneDecimalText(-0.25), "-0,3");
  EXPECT_EQ(oneDecimalText(9.96), "10,0");
}

TEST(PriceArithmetic, BulkAdjustExampleLines) {
  EXPECT_EQ(bulkAdjustExample(10, PriceRounding::tens, true), "Ejemplo: $1.990 → $2.190");
  EXPECT_EQ(bulkAdjustExample(10, PriceRounding::none, true), "Ejemplo: $1.990 → $2.189");
  EXPECT_EQ(bulkAdjustExample(5, PriceRounding::none, true), "Ejemplo: $1.990 → $2.090");
  EXPECT_EQ(bulkAdjustExample(-100, PriceRounding::tens, true), "Ejemplo: $1.990 → $1");
  EXPECT_EQ(bulkAdjustExample(std::nullopt, PriceRounding::tens, true), "");
  EXPECT_EQ(bulkAdjustExample(std::nullopt, PriceRounding::tens, false),
            "La lista es en neto: se redondea el neto, no el precio con IVA.");
  EXPECT_EQ(bulkAdjustExample(10, PriceRounding::tens, false),
            "Ejemplo: $1.990 → $2.190\nLa lista es en neto: se redondea el neto, no el precio con IVA.");
}

TEST(PriceRowFigures, DerivedFiguresOfARow) {
  PriceRowItem row;
  row.generalPriceCents = 100000;  // $1.000
  row.costCents = 50000;
  row.taxRate = 19;
  // A net list at 19 %: 1000 typed is 1190 gross, and the margin is taken on 1190.
  auto f = PriceRowFigures::of(row, 1000, false);
  EXPECT_EQ(f.otherSideText(), "$1.190");
  EXPECT_EQ(f.diffText(), "+19%");
  EXPECT_EQ(f.marginText(), "Margen 58,0%");
  // A list with tax: the other side is the net part.
  f = PriceRowFigures::of(row, 1190, true);
  EXPECT_EQ(f.otherSideText(), "$1.000");
  // Equal to the general price.
  EXPECT_EQ(PriceRowFigures::of(row, 1000, true).diffText(), "=");
  // A gross price equal to the cost is below cost; no cost means no margin.
  EXPECT_EQ(PriceRowFigures::of(row, 500, true).marginText(), "Bajo el costo");
  row.costCents = 99;  // under one peso
  EXPECT_EQ(PriceRowFigures::of(row, 500, true).marginText(), "Sin costo, sin margen");
  // A general price of 0 gives no difference.
  row.generalPriceCents = 0;
  EXPECT_EQ(PriceRowFigures::of(row, 500, true).diffText(), "");
}

// A general price and a cost with cents: every figure is taken on the whole pesos the row
// shows ($450 for 45050 cents, a cost of $333 for 33350), so a price typed equal to the
// general price shown reads "=" (on the cents it read "−0,1%") and the margin is that of
// $450 against $333, as the product form states it for the same price and cost.
TEST(PriceRowFigures, DifferenceAndMarginAreTakenOnThePesosShown) {
  PriceRowItem row;
  row.generalPriceCents = 45050;
  row.costCents = 33350;
  row.taxRate = 19;
  EXPECT_EQ(generalPriceText(row), "$450");
  const struct {
    const char* label;
    int64_t ownCents;
    const char* diff;
    const char* margin;
  } cases[] = {
      {"stored equal to the general price", 45050, "=", "Margen 26,0%"},
      {"typed 450, the general price shown", 45000, "=", "Margen 26,0%"},
      {"typed 500", 50000, "+11%", "Margen 33,4%"},
      {"typed 400", 40000, "−11%", "Margen 16,8%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto f = PriceRowFigures::ofCents(row, c.ownCents, true);
    EXPECT_EQ(f.generalPesos, 450);
    EXPECT_EQ(f.diffText(), QString::fromUtf8(c.diff));
    EXPECT_EQ(f.marginText(), QString::fromUtf8(c.margin));
  }
  EXPECT_EQ(generalPesosInListTerms(row, true), 450) << "the adjustment base is the figure shown";
  // The shop's case: $890 shown for 89049 cents, a cost of 60090 cents ($600).
  row.generalPriceCents = 89049;
  row.costCents = 60090;
  const auto typed = PriceRowFigures::of(row, 890, true);
  EXPECT_EQ(typed.diffText(), "=");
  EXPECT_EQ(typed.marginText(), "Margen 32,6%");
}

}  // namespace
}  // namespace morvia
