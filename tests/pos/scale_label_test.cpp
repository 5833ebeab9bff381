// Scale labels (both encodings) and the scan buffer's timing.
#include "features/pos/domain/cart_item_entity.h"
#include "features/pos/domain/scale_label.h"
#include "hardware/scanner/scan_key_buffer.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

// "2", an unused digit, the PLU, the value and a correct check digit.
QString label(const QString& twelve) {
  // EAN-13 check digit: digits at even positions count once and those at odd positions three
  // times. For 200012300450 that is 11 + 3 x 6 = 29, so the check digit is 1. The outer % 10 turns
  // a 10 into 0 when the sum is already a multiple of ten; without it two digits would be
  // appended.
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (twelve.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
  return twelve + QString::number((10 - sum % 10) % 10);
}

TEST(ScaleLabel, ParsesOnlyInStoreEan13WithAValidCheckDigit) {
  const QString good = label("200012300450");
  ASSERT_EQ(good.size(), 13);
  // Positions 2 to 6 hold the PLU and 7 to 11 the value, so 00123 and 00450 become "123" and 450,
  // without their leading zeros.
  EXPECT_EQ(parseScaleLabel(good), (ScaleLabel{"123", 450}));
  EXPECT_EQ(parseScaleLabel(label("291234599999")), (ScaleLabel{"12345", 99999}));
  // A value of zero still parses; it is scaleLabelQty that gives no quantity for it.
  EXPECT_EQ(parseScaleLabel(label("200000100000")), (ScaleLabel{"1", 0}));

  QString wrongCheck = good;
  // Moves the check digit one up, here from 1 to 2; the % 10 would take a 9 to 0, so it stays a
  // single digit.
  wrongCheck[12] = QChar('0' + (good.at(12).unicode() - '0' + 1) % 10);
  // The codes built with label() have a correct check digit, which leaves the PLU or the prefix as
  // the only reason to refuse them.
  const QString refused[] = {
      wrongCheck,
      label("200000000450"),         // PLU 00000
      label("100012300450"),         // not in-store numbering
      good.left(12),                 // 12 digits
      good + "0",                    // 14 digits
      " " + good.left(12),           // a blank instead of a digit
      good.left(12) + "\n",
      QString(good).replace(5, 1, QChar(0x0663)),  // an Arabic-Indic three is a digit, not an ASCII one
      "",
  };
  for (const QString& code : refused) EXPECT_FALSE(parseScaleLabel(code)) << code.toStdString();
}

// value is a weight or a price in whole pesos, depending on encoding; expected is empty where the
// label must give no quantity.
struct QtyCase {
  const char* name;
  ScaleEncoding encoding;
  QString priceUnit;
  int64_t priceCents;
  int value;
  std::optional<double> expected;
};

TEST(ScaleLabel, QuantityForBothEncodings) {
  // Weights per kg or litre are divided by 1000, others are taken as they are. Prices are divided
  // by the unit price: 2495 / 4990 pesos is 0.5 kg. For 2494 the estimate also rounds to 500 g,
  // but 499 g charges 2490 and 500 g charges 2495, so no gram gives 2494 and the estimate stays. A
  // unit price of 99 cents is no whole peso and gives nothing.
  const QtyCase cases[] = {
      {"weight per kg, grams", ScaleEncoding::weight, "kg", 499000, 1250, 1.25},
      {"weight per litre, millilitres", ScaleEncoding::weight, "l", 100000, 330, 0.33},
      {"weight per gram", ScaleEncoding::weight, "g", 100, 250, 250.0},
      {"weight of another unit", ScaleEncoding::weight, "unit", 100, 3, 3.0},
      {"zero weight gives nothing", ScaleEncoding::weight, "kg", 100, 0, std::nullopt},
      {"price, exact half kilo", ScaleEncoding::price, "kg", 499000, 2495, 0.5},
      {"price with no exact candidate keeps the estimate", ScaleEncoding::price, "kg", 499000, 2494, 0.5},
      {"price below one peso", ScaleEncoding::price, "kg", 99, 100, std::nullopt},
      {"price zero", ScaleEncoding::price, "kg", 499000, 0, std::nullopt},
      {"price per gram", ScaleEncoding::price, "g", 1000, 250, 25.0},
  };
  for (const QtyCase& c : cases) {
    ProductEntity p{.unitPriceCents = c.priceCents, .priceUnit = c.priceUnit};
    const auto q = scaleLabelQty(ScaleLabel{"1", c.value}, p, c.encoding);
    // Must stop the test on a mismatch: the comparison below reads expected whenever q has a
    // value.
    ASSERT_EQ(q.has_value(), c.expected.has_value()) << c.name;
    if (q) {
      EXPECT_DOUBLE_EQ(*q, *c.expected) << c.name;
    }
  }
}

// 990 pesos per kg, label 500 pesos: the estimate is 505 g (505.05 rounded), for which
// the cart charges 0.505 x 990 = 499.95, cut to 499; the candidate 506 g gives 500.94,
// cut to the printed 500.
TEST(ScaleLabel, PriceLabelsAreReproducedByTheCartAroundARoundingEdge) {
  const ProductEntity p{.unitPriceCents = 99000, .priceUnit = "kg"};
  // Pins the premise: if the cart's rounding changed, 505 g might charge 500 and this case would
  // no longer reach the neighbouring candidate.
  ASSERT_EQ(weightedGrossCents(p.unitPriceCents, 0.505), 49900) << "the edge this case is about";
  const auto q = scaleLabelQty(ScaleLabel{"7", 500}, p, ScaleEncoding::price);
  ASSERT_TRUE(q);
  EXPECT_DOUBLE_EQ(*q, 0.506);
  EXPECT_EQ(weightedGrossCents(p.unitPriceCents, *q), 50000);

  // Every price a label can print for a few unit prices, wherever some weight gives it.
  for (const int64_t pesosPerKg : {990, 1990, 4990, 12990}) {
    const ProductEntity product{.unitPriceCents = pesosPerKg * 100, .priceUnit = "kg"};
    // Goes from a weight to its price and back. The price is compared and not the weight, because
    // several weights can share a price: at 990 pesos per kg, 100 g and 101 g both charge 99.
    for (int grams = 1; grams <= 3000; ++grams) {
      const int printed = static_cast<int>(weightedGrossCents(product.unitPriceCents, grams / 1000.0) / 100);
      // The lightest weights can cost less than a peso, such as 1 g at 990 per kg, and a label of
      // 0 gives no quantity.
      if (printed < 1) continue;
      const auto qty = scaleLabelQty(ScaleLabel{"1", printed}, product, ScaleEncoding::price);
      ASSERT_TRUE(qty) << pesosPerKg << " " << grams;
      ASSERT_EQ(weightedGrossCents(product.unitPriceCents, *qty) / 100, printed)
          << pesosPerKg << " $/kg, " << grams << " g";
    }
  }
}

TEST(ScanKeyBuffer, GapsOfMoreThan400MsStartANewCode) {
  ScanKeyBuffer buffer;
  EXPECT_EQ(buffer.add("7", 1000), "7");
  EXPECT_EQ(buffer.add("8", 1100), "78");
  // The gap is counted from the previous key at 1100, not from the first at 1000; otherwise this
  // key would be 500 ms away and start a new code.
  EXPECT_EQ(buffer.add("0", 1500), "780") << "exactly 400 ms keeps the code";
  EXPECT_EQ(buffer.add("1", 1901), "1") << "401 ms starts a new one";
  // The time goes back 51 ms, which is not a gap of more than 400, so the key is appended.
  EXPECT_EQ(buffer.add("2", 1850), "12") << "a clock that never goes back is the caller's duty";
  EXPECT_EQ(buffer.value(), "12");
  EXPECT_EQ(buffer.flush(), QString("12"));
  EXPECT_TRUE(buffer.isEmpty());
  EXPECT_EQ(buffer.add("3", 99999), "3") << "a flushed buffer forgets the last key time";
}

TEST(ScanKeyBuffer, FlushGivesTrimmedCodesOfAtLeastTwoCharacters) {
  // The length is judged after trimming: " 1 " has three characters but leaves one and is refused,
  // while " 12 " gives "12".
  const std::pair<QStringList, std::optional<QString>> cases[] = {
      {{"1"}, std::nullopt},
      {{" ", " ", " "}, std::nullopt},
      {{" ", "1", " "}, std::nullopt},
      {{" ", "1", "2", " "}, QString("12")},
      {{"A", "-", "1"}, QString("A-1")},
  };
  for (const auto& [keys, expected] : cases) {
    ScanKeyBuffer buffer;
    qint64 t = 0;
    // Keys come 10 ms apart, so no gap splits the code.
    for (const QString& k : keys) buffer.add(k, t += 10);
    EXPECT_EQ(buffer.flush(), expected) << keys.join("|").toStdString();
    // The buffer is emptied even when flush gives nothing, so a refused key does not lead the next
    // code.
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(buffer.flush(), std::nullopt);
  }
  ScanKeyBuffer cleared;
  cleared.add("1", 0);
  cleared.add("2", 1);
  // clear drops two characters that flush would have given as a code.
  cleared.clear();
  EXPECT_TRUE(cleared.isEmpty());
  EXPECT_EQ(cleared.add("3", 100000), "3");
}

TEST(ScanKeyBuffer, MonotonicTimeFollowsAFakeClockAndTheSteadyClockOtherwise) {
  auto fake = std::make_shared<FakeClock>();
  const MonotonicMs now = monotonicMsFor(fake);
  const qint64 before = now();
  fake->advance(401);
  // The fake clock moves only through advance, so the difference is exact. Only differences are
  // compared, as the starting value carries no meaning.
  EXPECT_EQ(now() - before, 401);
  const MonotonicMs steady = monotonicMsFor(std::make_shared<SystemClock>());
  const qint64 a = steady();
  // Two readings can fall in the same millisecond, so equal values must pass.
  EXPECT_GE(steady(), a);
}

}  // namespace
}  // namespace morvia
