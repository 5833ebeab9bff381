/*
 * Drives the promotion engine through applyPromotions and parsePromotionClock and checks what they
 * return. Small builders make cart lines, targets, rewards and rules, so a case reads as one row:
 * a cart, an ordered list of promotions and the grants expected from it. Amounts are integer
 * cents, while grants come out in whole pesos of 100 cents. The reward table also runs a set of
 * general checks on each outcome, and separate tests cover conditions, minimum quantities, empty
 * input and clock texts. The last test generates carts and promotions and requires the plain list
 * and PreparedPromotions to give equal outcomes.
 */
#include "features/promotions/domain/promotion_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

namespace morvia {
namespace {

// ---- A small vocabulary for the cases ------------------------------------------------

PromoLine unitLine(int index, int64_t price, int64_t qty = 1, const char* category = "c1") {
  PromoLine l;
  l.index = index;
  l.itemId = QStringLiteral("p%1").arg(index);
  l.categoryId = QString::fromLatin1(category);
  l.unitPriceCents = price;
  l.quantity = qty;
  l.grossCents = price * qty;
  return l;
}

// The quantity stays at unitLine's default of 1 and the weight goes in weightQty. Gross is passed
// in and replaces the one unitLine computed, so the caller must keep it in step with price and
// weight, as in 200000 at 0.5 giving 100000.
PromoLine weighedLine(int index, int64_t price, double weight, int64_t gross) {
  PromoLine l = unitLine(index, price);
  l.weightQty = weight;
  l.grossCents = gross;
  return l;
}

// The id list stays empty, since this match type takes in the cart without naming items.
PromotionTarget all(int64_t group = 0, double minQty = 0) {
  return {PromotionMatchType::all, {}, group, PromotionTargetMode::include, {}, minQty};
}
// QStringList::value(0) returns an empty string for an empty list instead of reading out of range.
// The whole list is passed as well, so one target can name several products.
PromotionTarget products(QStringList ids, int64_t group = 0, double minQty = 0) {
  return {PromotionMatchType::product, ids.value(0), group, PromotionTargetMode::include, ids, minQty};
}
// Its group is fixed at 0, because an exclusion acts on the lines of every group and not just its
// own.
PromotionTarget excludeProducts(QStringList ids) {
  return {PromotionMatchType::product, ids.value(0), 0, PromotionTargetMode::exclude, ids, 0};
}

// With no targets given, the promotion covers the whole cart. A case that wants a promotion
// without targets must pass an empty list itself.
PromotionEntity promo(const char* id, PromotionReward reward, QList<PromotionTarget> targets = {all()},
                      QList<PromotionRule> rules = {}, bool exclusive = false) {
  PromotionEntity p;
  p.id = QString::fromLatin1(id);
  p.name = QStringLiteral("Promo ") + p.id;
  p.reward = reward;
  p.targets = std::move(targets);
  p.rules = std::move(rules);
  p.exclusive = exclusive;
  return p;
}

// A cap of 0 means no cap: 15% of 199000 is 29850, which rounds to 29900. With a cap of 20000, 10%
// of lines of 300000 and 100000 would be 30000 and 10000, so the cap is split three to one into
// 15000 and 5000.
PromotionReward pct(double value, int64_t cap = 0) {
  PromotionReward r;
  r.type = PromotionRewardType::percentage;
  r.pct = value;
  r.maxDiscountCents = cap;
  return r;
}
// The scope decides how often the amount is granted. Per sale it is spread by line weight: 100000
// over three equal lines rounds to 33300 each, and the missing 100 goes to the first, giving
// 33400. Per unit it is multiplied before the cents are cut: 1050 for 3 units is 3150, which
// grants 3100.
PromotionReward fixed(int64_t amount, FixedAmountScope per) {
  PromotionReward r;
  r.type = PromotionRewardType::fixedAmount;
  r.amountCents = amount;
  r.per = per;
  return r;
}
// Each full set of buy units frees buy minus pay of them, cheapest first. With 3 and 2, five units
// hold one full set and free one unit, while six units free two.
PromotionReward freeItems(int64_t buy, int64_t pay) {
  PromotionReward r;
  r.type = PromotionRewardType::freeItems;
  r.buy = buy;
  r.pay = pay;
  return r;
}
// The discount is the regular price of the units taken minus this price. Units at 1000 and 2000
// sold for 2500 save 500, split by price into 166.7 and 333.3 and rounded to 200 and 300.
PromotionReward bundle(int64_t price) {
  PromotionReward r;
  r.type = PromotionRewardType::bundlePrice;
  r.bundlePriceCents = price;
  return r;
}

// The texts are stored unparsed, so a case can hand the engine a malformed clock such as "0900".
PromotionRule timeRange(const char* from, const char* to) {
  PromotionRule r;
  r.type = PromotionRuleType::timeRange;
  r.timeFrom = QString::fromLatin1(from);
  r.timeTo = QString::fromLatin1(to);
  return r;
}
PromotionRule minQuantity(double q) {
  PromotionRule r;
  r.type = PromotionRuleType::minQuantity;
  r.minQuantity = q;
  return r;
}
// Sets the type alone and leaves the other fields at their defaults. The caller fills in the one
// its type reads, or leaves it out on purpose, as the empty tag list does.
PromotionRule rule(PromotionRuleType type) {
  PromotionRule r;
  r.type = type;
  return r;
}

// A Tuesday, 2026-12-15.
PromoContext at(int hour, int minute) {
  // There is no customer, tag or store here, so rules that need one fail unless the test adds it.
  return {QDateTime(QDate(2026, 12, 15), QTime(hour, minute)), std::nullopt, {}, std::nullopt};
}

// What a promotion granted: line index, cents, free units.
using Grant = std::tuple<int, int64_t, double>;
// Lines are compared as an ordered vector, so they must be written in the order the engine returns
// them.
struct Expected {
  const char* promotionId;
  std::vector<Grant> lines;
};

// The order of promotions matters, since earlier ones use up room on a line or close it. The
// context comes last so that a row can leave it out and run at noon.
struct Case {
  const char* name;
  QList<PromoLine> lines;
  QList<PromotionEntity> promotions;
  std::vector<Expected> applied;
  PromoContext context = at(12, 0);
};

// ---- Invariants every outcome keeps ------------------------------------------------

void expectInvariants(const QList<PromoLine>& lines, const PromotionOutcome& out) {
  // Adds up the grants per line again from the applied promotions, to compare with the engine's
  // own lineDiscounts. The cart is read by position further down, so each line's index must equal
  // its place in the list.
  std::map<int, int64_t> sums;
  for (const auto& a : out.applied) {
    int64_t total = 0;
    for (const auto& [index, d] : a.lines) {
      EXPECT_GE(d.discountCents, 1);
      EXPECT_EQ(d.discountCents % 100, 0) << "a grant is whole pesos, as the document states the line's discount";
      sums[index] += d.discountCents;
      total += d.discountCents;
    }
    EXPECT_EQ(a.discountCents, total) << a.promotionId.toStdString();
  }
  int previous = -1;
  for (const auto& [index, cents] : out.lineDiscounts) {
    EXPECT_GT(index, previous) << "line order";
    previous = index;
    EXPECT_GT(cents, 0);
    // A line discount with no grant behind it fails here, because the map lookup then yields 0
    // while cents is above 0.
    EXPECT_EQ(cents, sums[index]);
    const auto& line = lines[index];
    // Room is the gross less the manual discount, never below zero. A line of 5000 with 9000 off
    // by hand has room 0, so together with the check for a positive amount it may not appear at
    // all.
    EXPECT_LE(cents, std::max<int64_t>(0, line.grossCents - line.manualDiscountCents));
  }
  // Covers the opposite direction: a line that received grants but is missing from lineDiscounts
  // makes the counts differ. Zero entries are skipped because the lookup above can insert them.
  std::size_t withDiscount = 0;
  for (const auto& [index, cents] : sums) withDiscount += cents > 0 ? 1 : 0;
  EXPECT_EQ(out.lineDiscounts.size(), withDiscount);
}

// Promotions that grant nothing are expected to be absent from the outcome, not listed with zero.
// In the row of three shared promotions on 10000, the first takes 7000, the second wants 5000 but
// gets the 3000 left, and the third does not appear.
TEST(PromotionEngine, AppliesEachRewardAsTheTableSays) {
  using S = FixedAmountScope;
  // In the bundle rows minQty is rounded up to whole units and the bundle repeats while units
  // last. With minQty 1.5, four units of 1000 make two bundles of 2; each costs 1500 instead of
  // 2000, so the grant is 1000. With groups asking for 2 and 3, the need is 3, which leaves room
  // for one bundle and a grant of 1500. With minQty 0 a single unit at 1000 is already below 1500,
  // so nothing is granted.
  const Case cases[] = {
      {"percentage rounds to whole pesos", {unitLine(0, 199000)}, {promo("a", pct(15))}, {{"a", {{0, 29900, 0}}}}},
      {"percentage of a peso rounds half away", {unitLine(0, 5000)}, {promo("a", pct(10))}, {{"a", {{0, 500, 0}}}}},
      {"percentage below half a peso grants nothing", {unitLine(0, 40)}, {promo("a", pct(10))}, {}},
      {"percentage cap spreads by each line's discount",
       {unitLine(0, 300000), unitLine(1, 100000)},
       {promo("a", pct(10, 20000))},
       {{"a", {{0, 15000, 0}, {1, 5000, 0}}}}},
      {"percentage ignores a manual discount's part",
       [] {
         // The percentage applies to what the manual discount leaves: 10000 less 4000 is 6000, and
         // half of that is 3000.
         auto l = unitLine(0, 10000);
         l.manualDiscountCents = 4000;
         return QList<PromoLine>{l};
       }(),
       {promo("a", pct(50))},
       {{"a", {{0, 3000, 0}}}}},
      {"fixed per sale: positive remainder to the first of the largest",
       {unitLine(0, 100000), unitLine(1, 100000), unitLine(2, 100000)},
       {promo("a", fixed(100000, S::sale))},
       {{"a", {{0, 33400, 0}, {1, 33300, 0}, {2, 33300, 0}}}}},
      {"fixed per sale: negative remainder",
       {unitLine(0, 100000), unitLine(1, 100000), unitLine(2, 100000)},
       {promo("a", fixed(200000, S::sale))},
       {{"a", {{0, 66600, 0}, {1, 66700, 0}, {2, 66700, 0}}}}},
      {"fixed per sale: remainder to the heaviest line, cut to whole pesos",
       {unitLine(0, 1000), unitLine(1, 3000)},
       {promo("a", fixed(1050, S::sale))},
       {{"a", {{0, 300, 0}, {1, 700, 0}}}}},
      {"fixed per sale of $999,50 grants its whole $999",
       {unitLine(0, 99000), unitLine(1, 75000)},
       {promo("a", fixed(99950, S::sale))},
       {{"a", {{0, 56800, 0}, {1, 43100, 0}}}}},
      {"fixed per line and per unit with cents grant whole pesos",
       {unitLine(0, 10000, 3), unitLine(1, 20000)},
       {promo("a", fixed(5050, S::line)), promo("b", fixed(1050, S::unit))},
       {{"a", {{0, 5000, 0}, {1, 5000, 0}}}, {"b", {{0, 3100, 0}, {1, 1000, 0}}}}},
      {"percentage cap with cents spreads whole pesos",
       {unitLine(0, 300000), unitLine(1, 100000)},
       {promo("a", pct(10, 20050))},
       {{"a", {{0, 15000, 0}, {1, 5000, 0}}}}},
      {"a free unit of a price with cents is the whole pesos its line charges",
       {unitLine(0, 89050, 2)},
       {promo("a", freeItems(2, 1))},
       {{"a", {{0, 89000, 1}}}}},
      {"a bundle price with cents grants the whole pesos of its discount",
       {unitLine(0, 1000), unitLine(1, 3000)},
       {promo("a", bundle(2950), {products({"p0"}, 1), products({"p1"}, 2)})},
       {{"a", {{0, 300, 0}, {1, 700, 0}}}}},
      {"fixed per line is cut to the line's room",
       {unitLine(0, 5000), unitLine(1, 20000)},
       {promo("a", fixed(8000, S::line))},
       {{"a", {{0, 5000, 0}, {1, 8000, 0}}}}},
      {"fixed per unit counts a weighed line once",
       {unitLine(0, 5000, 3), weighedLine(1, 200000, 0.5, 100000)},
       {promo("a", fixed(1000, S::unit))},
       {{"a", {{0, 3000, 0}, {1, 1000, 0}}}}},
      {"free items: the cheapest unit is free",
       {unitLine(0, 1000, 3), unitLine(1, 500, 2)},
       {promo("a", freeItems(3, 2))},
       {{"a", {{1, 500, 1}}}}},
      {"free items: six units give two free",
       {unitLine(0, 1000, 3), unitLine(1, 500, 3)},
       {promo("a", freeItems(3, 2))},
       {{"a", {{1, 1000, 2}}}}},
      {"free items: equal prices come from the first line",
       {unitLine(0, 1000, 2), unitLine(1, 1000, 1)},
       {promo("a", freeItems(3, 2))},
       {{"a", {{0, 1000, 1}}}}},
      {"free items ignore weighed lines", {weighedLine(0, 1000, 3, 3000), weighedLine(1, 1000, 2, 2000)},
       {promo("a", freeItems(2, 1))}, {}},
      {"free items with pay not below buy never apply", {unitLine(0, 1000, 4)}, {promo("a", freeItems(2, 2))}, {}},
      {"bundle over two groups spreads by the taken prices",
       {unitLine(0, 1000), unitLine(1, 1500), unitLine(2, 2000)},
       {promo("a", bundle(2500), {products({"p0", "p1"}, 1), products({"p2"}, 2)})},
       {{"a", {{0, 200, 0}, {2, 300, 0}}}}},
      {"bundle not below the regular price gives nothing",
       {unitLine(0, 1000), unitLine(1, 2000)},
       {promo("a", bundle(3000), {products({"p0"}, 1), products({"p1"}, 2)})},
       {}},
      {"bundle group requires the largest minQty, not the sum",
       {unitLine(0, 1000, 4)},
       {promo("a", bundle(1500), {products({"p0"}, 1, 2), products({"p0"}, 1, 3)})},
       {{"a", {{0, 1500, 0}}}}},
      {"bundle minQty 1.5 requires 2",
       {unitLine(0, 1000, 4)},
       {promo("a", bundle(1500), {products({"p0"}, 1, 1.5)})},
       {{"a", {{0, 1000, 0}}}}},
      {"bundle minQty 0 requires 1", {unitLine(0, 1000, 4)}, {promo("a", bundle(1500), {products({"p0"}, 1, 0)})}, {}},
      {"an exclusive promotion closes its lines to later ones",
       {unitLine(0, 10000), unitLine(1, 10000)},
       {promo("a", pct(10), {products({"p0"})}, {}, true), promo("b", pct(10), {products({"p0"})}),
        promo("c", pct(10), {products({"p0", "p1"})})},
       {{"a", {{0, 1000, 0}}}, {"c", {{1, 1000, 0}}}}},
      {"non-exclusive promotions share a line up to its room",
       {unitLine(0, 10000)},
       {promo("a", fixed(7000, S::line)), promo("b", fixed(5000, S::line)), promo("c", fixed(1000, S::line))},
       {{"a", {{0, 7000, 0}}}, {"b", {{0, 3000, 0}}}}},
      {"exclusion targets take lines out of every group",
       {unitLine(0, 10000), unitLine(1, 10000)},
       {promo("a", pct(10), {all(), excludeProducts({"p1"})})},
       {{"a", {{0, 1000, 0}}}}},
      {"only exclusion targets: no scope", {unitLine(0, 10000)}, {promo("a", pct(10), {excludeProducts({"p9"})})}, {}},
      {"no targets: no scope", {unitLine(0, 10000)}, {promo("a", pct(10), {})}, {}},
      {"a group without lines: no scope",
       {unitLine(0, 10000)},
       {promo("a", pct(10), {products({"p0"}, 1), products({"p9"}, 2)})},
       {}},
      {"category and service matching",
       [] {
         auto service = unitLine(1, 10000);
         service.isService = true;
         service.itemId = QStringLiteral("p0");  // same id as the product: the kind decides
         service.categoryId.reset();
         return QList<PromoLine>{unitLine(0, 10000, 1, "bebidas"), service};
       }(),
       {promo("a", pct(10), {{PromotionMatchType::category, {}, 0, PromotionTargetMode::include, {"bebidas"}, 0}}),
        promo("b", pct(20), {{PromotionMatchType::service, {}, 0, PromotionTargetMode::include, {"p0"}, 0}})},
       {{"a", {{0, 1000, 0}}}, {"b", {{1, 2000, 0}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = applyPromotions(c.context, c.lines, c.promotions);
    // This must stop the test on a mismatch, because the loop below indexes out.applied by the
    // expected count.
    ASSERT_EQ(out.applied.size(), static_cast<qsizetype>(c.applied.size()));
    for (std::size_t i = 0; i < c.applied.size(); ++i) {
      const auto& got = out.applied[static_cast<qsizetype>(i)];
      EXPECT_EQ(got.promotionId, QString::fromLatin1(c.applied[i].promotionId));
      std::vector<Grant> lines;
      for (const auto& [index, d] : got.lines) lines.emplace_back(index, d.discountCents, d.freeQty);
      EXPECT_EQ(lines, c.applied[i].lines);
    }
    expectInvariants(c.lines, out);
  }
}

// The cart and the 10% reward always grant something on their own, so whether the outcome is empty
// depends on the rules alone.
TEST(PromotionEngine, ChecksConditions) {
  const QList<PromoLine> cart{unitLine(0, 10000)};
  auto withCustomer = at(12, 0);
  withCustomer.customerId = QStringLiteral("cust-1");
  withCustomer.customerTags = {QStringLiteral("vip")};
  withCustomer.storeId = QStringLiteral("store-1");

  PromotionRule tuesday = rule(PromotionRuleType::dayOfWeek);
  // Days count from Monday as 1 to Sunday as 7, so 2 matches the Tuesday that at() builds.
  tuesday.days = {2};
  PromotionRule weekend = rule(PromotionRuleType::dayOfWeek);
  weekend.days = {6, 7};
  PromotionRule subtotal = rule(PromotionRuleType::minSubtotal);
  // Exactly the cart's total, to show that the limit is inclusive. The next rule asks for one cent
  // more and must fail.
  subtotal.minSubtotalCents = 10000;
  PromotionRule bigSubtotal = subtotal;
  bigSubtotal.minSubtotalCents = 10001;
  PromotionRule vip = rule(PromotionRuleType::customerTag);
  // The customer carries only the second tag, so one match out of the list is enough.
  vip.tags = {QStringLiteral("otro"), QStringLiteral("vip")};
  PromotionRule noTags = rule(PromotionRuleType::customerTag);
  PromotionRule blankTag = rule(PromotionRuleType::customerTag);
  // Two spaces here and one space on the customer both trim to nothing. They must not count as
  // equal, or a blank rule tag would match a blank customer tag.
  blankTag.tags = {QStringLiteral("  ")};
  auto serverCased = withCustomer;  // the pull keeps the register's own casing
  serverCased.customerTags = {QStringLiteral(" VIP "), QStringLiteral("Mayorista")};
  auto blankCustomerTag = withCustomer;
  blankCustomerTag.customerTags = {QStringLiteral(" ")};
  PromotionRule customer = rule(PromotionRuleType::customer);
  customer.ids = {QStringLiteral("cust-1")};
  PromotionRule store = rule(PromotionRuleType::store);
  store.ids = {QStringLiteral("store-1")};

  struct Row {
    const char* name;
    QList<PromotionRule> rules;
    PromoContext context;
    bool applies;
  };
  // Clock ranges include both ends and compare whole minutes, so 18:00:59 still falls in a range
  // ending at 18:00 while 18:01 does not. A range from 22:00 to 02:00 holds at no time: 23:00 is
  // past its end and 01:00 is before its start.
  const Row rows[] = {
      {"no rules", {}, at(3, 0), true},
      {"range start included", {timeRange("09:00", "18:00")}, at(9, 0), true},
      {"range end included", {timeRange("09:00", "18:00")}, at(18, 0), true},
      {"after the range", {timeRange("09:00", "18:00")}, at(18, 1), false},
      {"seconds do not matter", {timeRange("09:00", "18:00")},
       {QDateTime(QDate(2026, 12, 15), QTime(18, 0, 59)), {}, {}, {}}, true},
      {"no wrap past midnight (late)", {timeRange("22:00", "02:00")}, at(23, 0), false},
      {"no wrap past midnight (early)", {timeRange("22:00", "02:00")}, at(1, 0), false},
      {"unreadable clock", {timeRange("0900", "18:00")}, at(12, 0), false},
      {"hour out of range", {timeRange("09:00", "24:00")}, at(12, 0), false},
      {"weekday holds", {tuesday}, at(12, 0), true},
      {"weekday fails", {weekend}, at(12, 0), false},
      {"min subtotal reached", {subtotal}, at(12, 0), true},
      {"min subtotal missed", {bigSubtotal}, at(12, 0), false},
      {"customer tag", {vip}, withCustomer, true},
      {"customer tag without a customer", {vip}, at(12, 0), false},
      {"an empty tag list never holds", {noTags}, withCustomer, false},
      {"customer tag ignores case and blanks", {vip}, serverCased, true},
      {"a blank rule tag matches no blank customer tag", {blankTag}, blankCustomerTag, false},
      {"customer", {customer}, withCustomer, true},
      {"customer absent", {customer}, at(12, 0), false},
      {"store", {store}, withCustomer, true},
      {"store absent", {store}, at(12, 0), false},
      {"all rules must hold", {tuesday, bigSubtotal}, at(12, 0), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto out = applyPromotions(r.context, cart, {promo("a", pct(10), {all()}, r.rules)});
    EXPECT_EQ(!out.isEmpty(), r.applies);
  }
}

TEST(PromotionEngine, MinimumQuantityCountsWeightAndRepeatedGroups) {
  // The line has quantity 1 but weight 1.5. A minimum of 1.5 holds and 1.6 does not, so the weight
  // is what counts and the limit is inclusive.
  const QList<PromoLine> weighed{weighedLine(0, 100000, 1.5, 150000)};
  EXPECT_FALSE(applyPromotions(at(12, 0), weighed, {promo("a", pct(10), {all()}, {minQuantity(1.5)})}).isEmpty());
  EXPECT_TRUE(applyPromotions(at(12, 0), weighed, {promo("a", pct(10), {all()}, {minQuantity(1.6)})}).isEmpty());

  // One unit matched by two groups counts twice.
  const QList<PromoLine> one{unitLine(0, 10000)};
  // The single unit is counted once per group, 1 + 1 = 2, so a minimum of 2 holds and 2.5 fails.
  const QList<PromotionTarget> twoGroups{products({"p0"}, 1), products({"p0"}, 2)};
  EXPECT_FALSE(applyPromotions(at(12, 0), one, {promo("a", pct(10), twoGroups, {minQuantity(2)})}).isEmpty());
  EXPECT_TRUE(applyPromotions(at(12, 0), one, {promo("a", pct(10), twoGroups, {minQuantity(2.5)})}).isEmpty());
}

TEST(PromotionEngine, EmptyInputsAndCartTotal) {
  // An empty cart and an empty promotion list must both equal the empty outcome.
  EXPECT_EQ(applyPromotions(at(12, 0), {}, {promo("a", pct(10))}), PromotionOutcome::empty());
  EXPECT_EQ(applyPromotions(at(12, 0), {unitLine(0, 100)}, {}), PromotionOutcome::empty());

  // The cart total ignores lines whose manual discount eats them, and is not reduced by
  // what earlier promotions granted.
  auto eaten = unitLine(1, 5000);
  // The manual discount exceeds the gross by 4000. If that went into the total as a negative, the
  // cart would come to 6000 and the minimum of 10000 would fail.
  eaten.manualDiscountCents = 9000;
  PromotionRule min = rule(PromotionRuleType::minSubtotal);
  min.minSubtotalCents = 10000;
  const auto out = applyPromotions(at(12, 0), {unitLine(0, 10000), eaten},
                                   {promo("a", fixed(5000, FixedAmountScope::sale)), promo("b", pct(10), {all()}, {min})});
  ASSERT_EQ(out.applied.size(), 2);
  // The 10% is taken on the line's 10000, not on the 5000 left after "a"; otherwise the second
  // part would be 500.
  EXPECT_EQ(out.discountFor(0), 5000 + 1000);
  EXPECT_EQ(out.discountFor(1), 0);
}

// The result is minutes since midnight, so 9:05 is 9 * 60 + 5 = 545. The hour may have one digit,
// but a missing part, a third part or a value out of range gives no result.
TEST(PromotionEngine, ReadsClockTexts) {
  EXPECT_EQ(parsePromotionClock(QStringLiteral("00:00")), 0);
  EXPECT_EQ(parsePromotionClock(QStringLiteral("9:05")), 545);
  EXPECT_EQ(parsePromotionClock(QStringLiteral("23:59")), 1439);
  for (const char* bad : {"", "12", "12:00:00", "24:00", "12:60", "-1:00", "ab:cd", "12:"})
    EXPECT_EQ(parsePromotionClock(QString::fromLatin1(bad)), std::nullopt) << bad;
}

// Promotions prepared once find each group's lines through the ids of the cart. Over
// generated carts (products, services, categories, weighed lines, manual discounts) and
// promotions (every reward and match type, repeated and unknown ids, exclusions, several
// groups, minimum quantities, exclusive ones, conditions), the outcome is the very one
// of the plain list.
TEST(PromotionEngine, PreparedPromotionsGiveTheOutcomeOfThePlainList) {
  // The fixed seed gives the same number sequence on each run, so a failing trial can be repeated.
  // Adding or moving a pick call shifts every draw after it and so changes the later carts.
  std::mt19937 random(20261215);
  // Gives 0 to n - 1. n must be above zero, since it is the divisor.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Returns one to four ids drawn independently, so the same id can occur twice in a list.
  auto ids = [&](const char* prefix, int pool) {
    QStringList out;
    for (int k = 0, n = 1 + pick(4); k < n; ++k) out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(pick(pool));
    return out;
  };
  int applied = 0;
  for (int trial = 0; trial < 400; ++trial) {
    QList<PromoLine> lines;
    // Zero to 24 lines, so empty carts occur too. The index follows the position.
    for (int i = 0, n = pick(25); i < n; ++i) {
      PromoLine l = unitLine(i, 100 * (1 + pick(50)), 1 + pick(4), "c0");
      l.isService = pick(5) == 0;
      // The letter follows the kind of line, and twelve numbers for up to 24 lines make several
      // lines share an id. That matters for a lookup by id, which must find all of them.
      l.itemId = QStringLiteral("%1%2").arg(l.isService ? QStringLiteral("s") : QStringLiteral("p")).arg(pick(12));
      l.categoryId = pick(4) == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("c%1").arg(pick(5)));
      if (pick(6) == 0) {
        l.weightQty = 0.5 * (1 + pick(4));
        // Prices are multiples of 100 and weights multiples of 0.5, so the product is a whole
        // number and the cast drops nothing.
        l.grossCents = static_cast<int64_t>(static_cast<double>(l.unitPriceCents) * *l.weightQty);
      }
      // Between 0 and 1900, which can exceed a cheap line's gross and leave it without room.
      if (pick(5) == 0) l.manualDiscountCents = 100 * pick(20);
      lines.append(l);
    }
    QList<PromotionEntity> promotions;
    for (int p = 0, n = pick(12); p < n; ++p) {
      // One reward of each type is built on every pass and a draw further down picks which is
      // used. The cast to FixedAmountScope relies on the values 0 to 2 being its enumerators.
      const PromotionReward rewards[] = {pct(5 + pick(30), pick(3) == 0 ? 1000 : 0),
                                         fixed(100 * (1 + pick(30)), static_cast<FixedAmountScope>(pick(3))),
                                         freeItems(2 + pick(3), 1), bundle(100 * (1 + pick(40)))};
      QList<PromotionTarget> targets;
      for (int t = 0, k = pick(5); t < k; ++t) {
        const auto type = static_cast<PromotionMatchType>(pick(4));
        const char* prefix = type == PromotionMatchType::category  ? "c"
                             : type == PromotionMatchType::service ? "s"
                                                                   : "p";
        // Ids come from a pool of 14 while the cart uses 12 item ids and 5 categories, so some
        // targets name things no line has. Groups 0 to 2 can repeat across targets, and minimum
        // quantities are 0, 0.75 or 1.5.
        targets.append({type, {}, pick(3), pick(4) == 0 ? PromotionTargetMode::exclude : PromotionTargetMode::include,
                        type == PromotionMatchType::all ? QStringList{} : ids(prefix, 14), pick(3) * 0.75});
      }
      QList<PromotionRule> rules;
      if (pick(4) == 0) rules.append(minQuantity(pick(6)));
      // The trials run at noon, so a range ending at 11:00 fails and one ending at 20:00 holds.
      if (pick(6) == 0) rules.append(timeRange("08:00", pick(2) == 0 ? "11:00" : "20:00"));
      // The pointer into the temporary byte array stays valid until the end of this statement, and
      // promo copies the text before that.
      promotions.append(promo(QByteArray::number(p).constData(), rewards[pick(4)], targets, rules, pick(3) == 0));
    }
    const PromotionOutcome plain = applyPromotions(at(12, 0), lines, promotions);
    EXPECT_EQ(applyPromotions(at(12, 0), lines, PreparedPromotions(promotions)), plain) << "trial " << trial;
    applied += static_cast<int>(plain.applied.size());
  }
  // Two empty outcomes are equal as well, so the comparison would prove little if nothing applied.
  // With 400 trials this asks for more than one applied promotion per trial on average.
  EXPECT_GT(applied, 400) << "the trials apply promotions, not only skip them";
}

}  // namespace
}  // namespace morvia
