// The one-line description of a promotion, as the list and the form's preview show it.
#include "features/promotions/presentation/providers/promotion_summary.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

using namespace promotion_summary_detail;

// Ids go through fromLatin1, so keep them plain ASCII. The group matters for bundles, where
// targets with the same number are alternatives for one part.
PromotionTarget include(PromotionMatchType kind, const char* id, int64_t group = 0) {
  return PromotionTarget{kind, QString::fromLatin1(id), group, PromotionTargetMode::include, {}, 0};
}
PromotionTarget exclude(const char* id) {
  return PromotionTarget{PromotionMatchType::product, QString::fromLatin1(id), 0, PromotionTargetMode::exclude, {}, 0};
}
// Leaves the reward type alone, so the texts below also rely on a default PromotionReward being a
// percentage. A cap of 0 means no cap, and no "tope" is printed.
PromotionReward percent(double pct, int64_t cap = 0) {
  PromotionReward r;
  r.pct = pct;
  r.maxDiscountCents = cap;
  return r;
}
// The other fields keep their defaults, which lets a test show what an unfilled rule prints.
PromotionRule summaryRule(PromotionRuleType type) {
  PromotionRule r;
  r.type = type;
  return r;
}

TEST(PromotionSummaryTest, RewardTexts) {
  // The amount stays at its default, which is how the "$0 de descuento" row comes about.
  PromotionReward fixedSale;
  fixedSale.type = PromotionRewardType::fixedAmount;
  // Each reward starts as a copy of the one before, so the order of these lines matters: fixedUnit
  // takes its amount from fixedLine.
  PromotionReward fixedLine = fixedSale;
  fixedLine.per = FixedAmountScope::line;
  // 150099 cents are 1500 pesos and 99 cents; the text shows $1.500, cut and not rounded up.
  fixedLine.amountCents = 150099;
  PromotionReward fixedUnit = fixedLine;
  fixedUnit.per = FixedAmountScope::unit;
  PromotionReward free;
  free.type = PromotionRewardType::freeItems;
  free.buy = 3;
  free.pay = 2;
  PromotionReward bundle;
  bundle.type = PromotionRewardType::bundlePrice;
  bundle.bundlePriceCents = 999000;
  const struct {
    PromotionReward reward;
    const char* text;
  } cases[] = {
      {percent(12.5, 500000), "12,5% de descuento (tope $5.000)"},
      {percent(10, 0), "10% de descuento"},
      // Cents are cut, as every list and field shows them.
      {percent(10, 99), "10% de descuento (tope $0)"},
      {fixedSale, "$0 de descuento"},
      {fixedLine, "$1.500 por producto distinto"},
      {fixedUnit, "$1.500 por unidad"},
      {free, "3x2"},
      {bundle, "combo a $9.990"},
  };
  // The expected texts hold accents and are read as UTF-8; fromLatin1 would garble them. The text
  // after the check tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(rewardText(c.reward), QString::fromUtf8(c.text)) << c.text;
}

TEST(PromotionSummaryTest, RuleTexts) {
  PromotionRule days = summaryRule(PromotionRuleType::dayOfWeek);
  // 7 is Sunday and 1 is Monday. The days are printed in the order given, and 0 and 8 are outside
  // 1 to 7 and left out, so the result is "dom, lun, mié".
  days.days = {7, 1, 0, 8, 3};
  PromotionRule time = summaryRule(PromotionRuleType::timeRange);
  // The start is later than the end, as in a range that passes midnight; the two are printed as
  // given and not swapped.
  time.timeFrom = QStringLiteral("18:00");
  time.timeTo = QStringLiteral("09:00");
  PromotionRule sub = summaryRule(PromotionRuleType::minSubtotal);
  sub.minSubtotalCents = 2000000;
  PromotionRule qty = summaryRule(PromotionRuleType::minQuantity);
  qty.minQuantity = 2.5;
  PromotionRule tags = summaryRule(PromotionRuleType::customerTag);
  tags.tags = QStringList{"vip", "mayorista"};
  const struct {
    PromotionRule rule;
    const char* text;
  } cases[] = {
      {days, "dom, lun, mié"},
      {summaryRule(PromotionRuleType::dayOfWeek), ""},
      {time, "18:00–09:00"},
      {sub, "sobre $20.000"},
      {qty, "desde 2,5 unidades"},
      {tags, "vip o mayorista"},
      {summaryRule(PromotionRuleType::customer), "clientes específicos"},
      {summaryRule(PromotionRuleType::store), "sucursales específicas"},
  };
  for (const auto& c : cases) EXPECT_EQ(ruleText(c.rule), QString::fromUtf8(c.text)) << c.text;
}

// Up to three names are written out. With five, the first two are named and the rest counted: 5 -
// 2 gives "A, B o 3 más".
TEST(PromotionSummaryTest, NamesAndCounts) {
  const PromotionLabels labels{{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}, {"blank", ""}};
  auto targets = [](std::initializer_list<const char*> ids) {
    QList<PromotionTarget> out;
    for (const char* id : ids) out.append(include(PromotionMatchType::product, id));
    return out;
  };
  // The joining word is an argument because the callers differ: included items are joined with
  // "o", excluded ones with "y".
  const QString o = QStringLiteral("o");
  EXPECT_EQ(names(targets({"a"}), labels, o), "A");
  EXPECT_EQ(names(targets({"a", "b"}), labels, o), "A o B");
  EXPECT_EQ(names(targets({"a", "b", "c"}), labels, o), "A, B o C");
  EXPECT_EQ(names(targets({"a", "b", "c", "d", "e"}), labels, o), "A, B o 3 más");
  // One id without a label empties the whole text, so a partial list of names is not shown; the
  // summary then falls back to a count.
  EXPECT_EQ(names(targets({"a", "missing"}), labels, o), "");
  EXPECT_EQ(names(targets({"a", "blank"}), labels, o), "") << "an empty label counts as none";
  EXPECT_EQ(count(1), "1 selección");
  EXPECT_EQ(count(3), "3 selecciones");
}

// Reward, scope, exclusions and conditions are joined into one line, and a part with nothing to
// say leaves no separator behind.
TEST(PromotionSummaryTest, WholeSummaries) {
  PromotionEntity lunch;
  lunch.reward = percent(10);
  lunch.targets = {include(PromotionMatchType::all, "")};
  PromotionRule days = summaryRule(PromotionRuleType::dayOfWeek);
  days.days = {1, 2};
  PromotionRule time = summaryRule(PromotionRuleType::timeRange);
  time.timeFrom = QStringLiteral("12:00");
  time.timeTo = QStringLiteral("15:00");
  lunch.rules = {days, time};

  PromotionEntity combo;
  combo.reward.type = PromotionRewardType::bundlePrice;
  combo.reward.bundlePriceCents = 999000;
  // a and b share group 0 and c is alone in group 1. With labels that reads "A o B + C"; without
  // them the groups are counted, not the three targets.
  combo.targets = {include(PromotionMatchType::product, "a", 0), include(PromotionMatchType::product, "b", 0),
                   include(PromotionMatchType::product, "c", 1)};
  const PromotionLabels abc{{"a", "A"}, {"b", "B"}, {"c", "C"}};

  PromotionEntity partial;
  partial.reward = percent(5);
  // The labels in abc lack x, so all three categories become "3 selecciones" although a and b have
  // names. The exclusions are judged on their own and counted too.
  partial.targets = {include(PromotionMatchType::category, "a"), include(PromotionMatchType::category, "x"),
                     include(PromotionMatchType::category, "b"), exclude("x1"), exclude("y1")};
  PromotionEntity onlyExclusions;
  onlyExclusions.reward = percent(5);
  // With nothing included there is no scope to except from, so the exclusion is not mentioned.
  onlyExclusions.targets = {exclude("x1")};
  PromotionEntity emptyDays = onlyExclusions;
  // A day rule without days gives an empty text, and the summary must not end in a dangling dash.
  emptyDays.rules = {summaryRule(PromotionRuleType::dayOfWeek)};

  const struct {
    PromotionEntity promotion;
    PromotionLabels labels;
    const char* text;
  } cases[] = {
      {lunch, {}, "10% de descuento en toda la compra — lun, mar · 12:00–15:00"},
      {combo, {}, "combo a $9.990 en 2 grupos de productos"},
      {combo, abc, "combo a $9.990 en A o B + C"},
      {partial, abc, "5% de descuento en 3 selecciones, excepto 2 selecciones"},
      {partial, {{"a", "A"}, {"x", "X"}, {"b", "B"}, {"x1", "X1"}, {"y1", "Y1"}},
       "5% de descuento en A, X o B, excepto X1 y Y1"},
      {onlyExclusions, {}, "5% de descuento"},
      {emptyDays, {}, "5% de descuento"},
  };
  for (const auto& c : cases) EXPECT_EQ(promotionSummaryFromEntity(c.promotion, c.labels), QString::fromUtf8(c.text)) << c.text;

  PromotionSyncItem listed;
  listed.promotion = combo;
  EXPECT_EQ(promotionSummary(listed), "combo a $9.990 en 2 grupos de productos") << "the list has no names";
}

TEST(PromotionSummaryTest, TrimmedNumbers) {
  EXPECT_EQ(trimNumber(10.0), "10");
  EXPECT_EQ(trimNumber(12.5), "12,5");
  EXPECT_EQ(trimNumber(0.1), "0,1");
  EXPECT_EQ(trimNumber(0), "0");
}

}  // namespace
}  // namespace morvia
