// What the promotion form decides without widgets: validation, the promotion it builds,
// filling from an edited promotion, labels, and exceptions that swallow inclusions.
#include "features/promotions/presentation/providers/promotion_form_model.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

using Kind = PromotionMatchType;

// Ids go through fromLatin1 because every id in these tests is plain ASCII; category paths below
// use fromUtf8, since some of them carry accents.
PromotionScopeEntry entry(Kind kind, const char* id) { return {kind, QString::fromLatin1(id)}; }
// A null parent leaves parentId unset, which makes the category a root and ends any walk up the
// tree. Name and path get the same text, so a label expected below matches either of them.
CategoryEntity category(const char* id, const char* parent, const char* path) {
  CategoryEntity c;
  c.id = QString::fromLatin1(id);
  if (parent) c.parentId = QString::fromLatin1(parent);
  c.name = c.path = QString::fromUtf8(path);
  return c;
}

// The accepted range leaves out 0 and includes 100. Here both comma and dot are decimal
// separators, unlike the amounts further down, where a dot groups thousands. Spaces around the
// figure are ignored, while an exponent, a second comma or an overlong number is refused with the
// same message as a figure out of range.
TEST(PromotionFormModelTest, PercentageValidation) {
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"12,5", true}, {"12.5", true}, {"100", true}, {" 7 ", true}, {"10", true}, {"0", false},
               {"100,5", false}, {"-5", false}, {"-1", false}, {"abc", false}, {"", false},
               // three decimals are more than a percentage holds, whichever way the dot is read
               {"1.000", false}, {"1e2", false}, {"12,5,1", false}, {"1234567890123456789", false}};
  for (const auto& c : cases) {
    const auto error = validatePercentage(QString::fromLatin1(c.text));
    EXPECT_EQ(!error.has_value(), c.ok) << c.text;
    if (error) {
      EXPECT_EQ(*error, "Entre 0 y 100");
    }
  }
  // buildReward does not repeat the validator's refusal: a percentage that does not read becomes 0
  // and the reward still exists. The preview needs that, because it has to show something while
  // the field is half typed. Stopping the save over such a text is the validator's part.
  PromotionFormState s;
  s.pctText = QStringLiteral("12,5");
  EXPECT_EQ(buildReward(s)->pct, 12.5);
  s.pctText = QStringLiteral("abc");
  EXPECT_EQ(buildReward(s)->pct, 0);
  s.pctText = QStringLiteral("1234567890123456789");
  EXPECT_EQ(buildReward(s)->pct, 0);
}

// Two checks run in order. Both counts must first read as more than 0, so 3/0 says "Mayor que 0"
// although 0 is below 3, and an empty lleva is reported through paga too. Only then must paga be
// strictly below lleva, which refuses 3/3 as well as 2/5.
TEST(PromotionFormModelTest, PagaValidation) {
  const struct {
    const char* lleva;
    const char* paga;
    const char* error;
  } cases[] = {{"3", "2", nullptr},
               {"3", "0", "Mayor que 0"},
               {"3", "", "Mayor que 0"},
               {"", "2", "Mayor que 0"},
               {"3", "3", "Debe ser menor que \"lleva\""},
               {"2", "5", "Debe ser menor que \"lleva\""}};
  for (const auto& c : cases) {
    const auto error = validatePaga(QString::fromLatin1(c.lleva), QString::fromLatin1(c.paga));
    // No error and a null expectation both turn into an empty string, and Qt compares null and
    // empty QStrings as equal, so one comparison serves accepted and refused rows alike.
    EXPECT_EQ(error.value_or(QString()), QString::fromLatin1(c.error ? c.error : "")) << c.lleva << "/" << c.paga;
  }
  EXPECT_EQ(validatePromotionName(QStringLiteral("   ")), std::optional<QString>("El nombre es obligatorio"));
}

// Every input is read whatever the reward type is: the type only says which figures are in effect.
// A fixed amount therefore still carries the percentage, the counts and the discount cap, and the
// expectations below pin what each one becomes.
TEST(PromotionFormModelTest, BuildsTheRewardAndRulesFromTheInputs) {
  PromotionFormState s;
  s.name = QStringLiteral("  Happy hour  ");
  s.rewardType = PromotionRewardType::fixedAmount;
  s.pctText = QStringLiteral("15");  // left from an earlier choice: still sent
  // In an amount the dot groups thousands: "1.500" is 1500 pesos, stored as 1500 * 100 = 150000
  // cents.
  s.amountText = QStringLiteral("1.500");
  s.per = FixedAmountScope::unit;
  // A count that does not read is sent as 0 and does not stop the build, because free items are
  // not the chosen reward. The pay count is not touched and keeps its starting 2.
  s.buyText = QStringLiteral("x");
  // The weekdays are a QSet, which has no order of its own, so the rule has to sort them to give
  // the same list each time: {7, 1} goes out as 1, 7.
  s.weekdays = {7, 1};
  s.timeOn = true;
  // The range runs past midnight, from 18:00 to 09:05, and goes out as entered, without swapping
  // its ends. Hours and minutes are padded to two digits, so {9, 5} becomes "09:05".
  s.from = {18, 0};
  s.to = {9, 5};
  // No figure is entered for the minimum. Switching it on is enough to get the rule, with 0 cents.
  s.minOn = true;
  s.segmentsOn = true;
  // Tags are split at commas, trimmed and lowercased, and empty pieces are dropped: the four
  // pieces here leave two tags.
  s.segmentsText = QStringLiteral(" VIP , Mayorista ,,");
  s.priority = -2;
  const PromotionEntity p = *buildPromotion(s, std::nullopt);
  EXPECT_EQ(p.id, "");
  EXPECT_EQ(p.name, "Happy hour");
  EXPECT_EQ(p.reward.amountCents, 150000);
  EXPECT_EQ(p.reward.pct, 15);
  EXPECT_EQ(p.reward.per, FixedAmountScope::unit);
  EXPECT_EQ(p.reward.buy, 0);
  EXPECT_EQ(p.reward.pay, 2);
  EXPECT_EQ(p.reward.maxDiscountCents, 0);
  EXPECT_EQ(p.priority, -2);
  // The rules come out in a fixed order: weekdays, time, minimum, tags. The size is asserted first
  // because the lines after it index up to 3.
  ASSERT_EQ(p.rules.size(), 4);
  EXPECT_EQ(p.rules[0].days, (QList<int>{1, 7}));
  EXPECT_EQ(p.rules[1].timeFrom, "18:00");
  EXPECT_EQ(p.rules[1].timeTo, "09:05");
  EXPECT_EQ(p.rules[2].minSubtotalCents, 0);
  EXPECT_EQ(p.rules[3].tags, (QStringList{"vip", "mayorista"}));

  s.segmentsText = QStringLiteral(",");
  EXPECT_EQ(buildRules(s)->last().tags, QStringList()) << "a lone comma still gives the rule, with no tags";
  s.segmentsText = QStringLiteral("  ");
  EXPECT_EQ(buildRules(s)->size(), 3) << "blank segments give no rule";
}

// An edited promotion's amounts with cents: each field shows the figure the summary
// shows, an untouched field (or the same figure typed again) saves the stored cents,
// a new figure is saved as typed.
TEST(PromotionFormModelTest, StoredAmountsWithCentsComeBackUntouched) {
  PromotionSyncItem item;
  item.promotion.reward.type = PromotionRewardType::fixedAmount;
  item.promotion.reward.amountCents = 99950;
  item.promotion.reward.bundlePriceCents = 1299990;
  PromotionRule minimum;
  minimum.type = PromotionRuleType::minSubtotal;
  minimum.minSubtotalCents = 500050;
  item.promotion.rules = {minimum};
  // Seeding drops the cents: 99950 is $999.50 and shows as 999, 1299990 is $12,999.90 and shows as
  // 12.999. The dropped part can only come back from the stored item, which is why buildPromotion
  // receives it again below.
  const PromotionFormState seeded = promotionFormStateFrom(item);
  EXPECT_EQ(seeded.amountText, "999");
  EXPECT_EQ(seeded.comboText, "12.999");
  EXPECT_EQ(seeded.minText, "5.000");

  // A null text leaves the seeded field alone, while an empty one clears it. The last row depends
  // on that difference: an emptied minimum gives 0, not the stored 500050.
  struct Case {
    const char* label;
    PromotionRewardType type;
    const char* amount;  // nullptr: as seeded
    const char* combo;
    const char* minimum;
    qint64 amountCents;
    qint64 comboCents;
    qint64 minCents;
  };
  const Case cases[] = {
      {"untouched", PromotionRewardType::fixedAmount, nullptr, nullptr, nullptr, 99950, 1299990, 500050},
      {"the same figures typed", PromotionRewardType::fixedAmount, "999", "12999", "5.000", 99950, 1299990, 500050},
      {"new figures", PromotionRewardType::bundlePrice, "1.000", "13.000", "6000", 100000, 1300000, 600000},
      {"an empty minimum is none", PromotionRewardType::fixedAmount, nullptr, nullptr, "", 99950, 1299990, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from a fresh copy of the seeded state, so a figure typed in one row cannot
    // reach the next.
    PromotionFormState s = seeded;
    s.rewardType = c.type;
    if (c.amount) s.amountText = QString::fromUtf8(c.amount);
    if (c.combo) s.comboText = QString::fromUtf8(c.combo);
    if (c.minimum) s.minText = QString::fromUtf8(c.minimum);
    // The typed figure is compared with the shown one by value, not by its text: "12999" equals
    // the seeded "12.999" and keeps 1299990 cents, while "13.000" differs and becomes 1300000.
    // This holds for amounts the chosen reward does not use, too.
    const auto p = buildPromotion(s, item);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->reward.amountCents, c.amountCents);
    EXPECT_EQ(p->reward.bundlePriceCents, c.comboCents);
    ASSERT_EQ(p->rules.size(), 1);
    EXPECT_EQ(p->rules[0].minSubtotalCents, c.minCents);
  }
}

// An amount the promotion depends on that does not read, or a discount or combo of
// $0, gives no promotion to save (the page then sends nothing); the preview still shows
// one. The old form sent such an amount as 0.
TEST(PromotionFormModelTest, ARefusedAmountInEffectGivesNoPromotionToSave) {
  // The 17-digit figure would still fit a qint64, even in cents, so its refusal has to come from a
  // limit on the digits. The 20-digit one does not fit at all, which covers the overflow. The
  // empty text and "0" are refused for not being positive.
  const char* refused[] = {"-1", "1e9", "1,5", "12345678901234567", "12345678901234567890", "", "0"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    PromotionFormState s;
    s.name = QStringLiteral("Monto");
    s.rewardType = PromotionRewardType::fixedAmount;
    s.amountText = QString::fromUtf8(text);
    EXPECT_FALSE(buildPromotion(s, std::nullopt));
    EXPECT_EQ(previewPromotion(s, std::nullopt).reward.type, PromotionRewardType::fixedAmount);
    // Two sources can explain a refusal: readPesos names texts it cannot read, such as "1,5", and
    // validatePositiveAmount covers those it reads but that are not above 0. One of them has to
    // speak, or the save would stop with no reason on the field.
    EXPECT_TRUE(validatePositiveAmount(s.amountText) || !readPesos(s.amountText).problem.isEmpty())
        << "the field names why";

    s.rewardType = PromotionRewardType::bundlePrice;
    s.comboText = s.amountText;
    EXPECT_FALSE(buildPromotion(s, std::nullopt));

    // Not in effect: the percentage reward does not read them.
    s.rewardType = PromotionRewardType::percentage;
    s.pctText = QStringLiteral("10");
    ASSERT_TRUE(buildPromotion(s, std::nullopt));
    // An amount that is not in effect falls back to 0 when it does not read, so leftovers from
    // another reward choice never stop a percentage promotion.
    EXPECT_EQ(buildPromotion(s, std::nullopt)->reward.amountCents, readPesos(s.amountText).pesos.value_or(0) * 100);
  }
  // The minimum purchase, when on, refuses what does not read; empty is no minimum.
  PromotionFormState s;
  // No name is set here and the promotion is still built at the end: buildPromotion refuses over
  // amounts, and the name is left to validatePromotionName.
  s.pctText = QStringLiteral("10");
  s.minOn = true;
  for (const char* text : {"-1", "1e9", "1,5", "12345678901234567"}) {
    s.minText = QString::fromUtf8(text);
    EXPECT_FALSE(buildPromotion(s, std::nullopt)) << text;
  }
  s.minOn = false;
  EXPECT_TRUE(buildPromotion(s, std::nullopt)) << "a minimum switched off is not read";
  EXPECT_EQ(validatePositiveAmount(QStringLiteral("1.500")), std::nullopt);
  // The validator stays silent on a text the reader already refuses, so the field gets one message
  // and not two.
  EXPECT_EQ(validatePositiveAmount(QStringLiteral("-1")), std::nullopt) << "the reader's message comes first";
}

// Whole purchase is sent as a single "all" target. Once it is off, each group entry becomes an
// include target that repeats its group's minimum quantity, and the exclusions follow with group 0
// and quantity 0.
TEST(PromotionFormModelTest, TargetsRenumberGroupsByPlaceAndEndWithExclusions) {
  PromotionFormState s;
  EXPECT_EQ(buildTargets(s), (QList<PromotionTarget>{{Kind::all, {}, 0, PromotionTargetMode::include, {}, 0}}));

  s.wholePurchase = false;
  // The empty group in the middle sends no target but keeps its place, so the service after it
  // gets group number 2, not 1.
  s.groups = {PromotionScopeGroup{2.5, {entry(Kind::product, "p1"), entry(Kind::category, "c1")}},
              PromotionScopeGroup{1, {}}, PromotionScopeGroup{1, {entry(Kind::service, "s1")}}};
  s.exclusions = {entry(Kind::product, "x1")};
  const QList<PromotionTarget> expected{
      {Kind::product, "p1", 0, PromotionTargetMode::include, {}, 2.5},
      {Kind::category, "c1", 0, PromotionTargetMode::include, {}, 2.5},
      {Kind::service, "s1", 2, PromotionTargetMode::include, {}, 1},
      {Kind::product, "x1", 0, PromotionTargetMode::exclude, {}, 0},
  };
  EXPECT_EQ(buildTargets(s), expected);

  // wholePurchase is still off here. An empty scope must not fall back to the "all" target, which
  // would widen the promotion to everything.
  s.groups = {PromotionScopeGroup{}};
  s.exclusions.clear();
  EXPECT_TRUE(buildTargets(s).isEmpty()) << "scope off with nothing picked sends no include target";
}

TEST(PromotionFormModelTest, FillsFromAnEditedPromotion) {
  PromotionSyncItem item;
  item.active = false;
  PromotionEntity& p = item.promotion;
  p.name = QStringLiteral("Combo");
  p.reward.type = PromotionRewardType::bundlePrice;
  p.reward.pct = 12.5;
  p.reward.amountCents = 1234567;
  p.reward.bundlePriceCents = 999000;
  // A stored buy of 0 comes back as 3 in the form, while the valid pay of 4 is kept.
  p.reward.buy = 0;
  p.reward.pay = 4;
  PromotionRule mon;
  // The weekdays arrive as two separate rules. The form has a single set of days, so it has to
  // join them into {1, 7} and not keep only the last rule.
  mon.type = PromotionRuleType::dayOfWeek;
  mon.days = {1};
  PromotionRule sun = mon;
  sun.days = {7};
  PromotionRule time;
  time.type = PromotionRuleType::timeRange;
  time.timeFrom = QStringLiteral("9:5");
  time.timeTo = QStringLiteral("tarde");
  PromotionRule tags;
  tags.type = PromotionRuleType::customerTag;
  tags.tags = QStringList{"vip", "mayorista"};
  p.rules = {mon, sun, time, tags};
  // The groups are stored out of order, as 7 and 3. The form sorts them by number, so group 3,
  // with "a" and "c", becomes the first one. Its targets disagree on the quantity, 2 and then 2.5,
  // and the later one wins.
  p.targets = {{Kind::product, "b", 7, PromotionTargetMode::include, {}, 1},
               {Kind::product, "a", 3, PromotionTargetMode::include, {}, 2},
               {Kind::category, "c", 3, PromotionTargetMode::include, {}, 2.5},
               {Kind::product, "x", 0, PromotionTargetMode::exclude, {}, 0}};

  const PromotionFormState s = promotionFormStateFrom(item);
  EXPECT_FALSE(s.active);
  EXPECT_EQ(s.pctText, "12,5");
  EXPECT_EQ(s.amountText, "12.345") << "cents are cut, not rounded";
  EXPECT_EQ(s.comboText, "9.990");
  EXPECT_EQ(s.buyText, "3");
  EXPECT_EQ(s.payText, "4");
  EXPECT_EQ(s.weekdays, (QSet<int>{1, 7}));
  EXPECT_TRUE(s.timeOn);
  EXPECT_EQ(s.from, (ClockTime{9, 5}));
  EXPECT_EQ(s.to, (ClockTime{15, 0})) << "an unreadable time keeps the default";
  EXPECT_EQ(s.segmentsText, "vip, mayorista");
  EXPECT_FALSE(s.wholePurchase);
  ASSERT_EQ(s.groups.size(), 2);
  EXPECT_EQ(s.groups[0].minQty, 2.5) << "the last target of a group decides";
  EXPECT_EQ(s.groups[0].entries, (QList<PromotionScopeEntry>{entry(Kind::product, "a"), entry(Kind::category, "c")}));
  EXPECT_EQ(s.groups[1].entries, (QList<PromotionScopeEntry>{entry(Kind::product, "b")}));
  EXPECT_EQ(s.exclusions, (QList<PromotionScopeEntry>{entry(Kind::product, "x")}));
  EXPECT_FALSE(s.itemNamesLoaded);

  // The rebuilt list is "a", "c", "b" and then the exclusion, so index 2 is the product that was
  // stored under group 7.
  const auto rebuilt = buildTargets(s);
  EXPECT_EQ(rebuilt[0].groupNo, 0);
  EXPECT_EQ(rebuilt[2].groupNo, 1) << "groups 3 and 7 are saved as 0 and 1";

  // Exclusions alone say nothing about what is included, so the form reads them as the whole
  // purchase and keeps one empty group ready to be filled.
  PromotionSyncItem onlyExclusions;
  onlyExclusions.promotion.targets = {{Kind::product, "x", 0, PromotionTargetMode::exclude, {}, 0}};
  const PromotionFormState e = promotionFormStateFrom(onlyExclusions);
  EXPECT_TRUE(e.wholePurchase);
  EXPECT_EQ(e.groups, QList<PromotionScopeGroup>{PromotionScopeGroup{}});
}

// Choosing the combo edits the scope as well as the type: it turns the whole purchase off and
// leaves two groups of at least one unit each. That is why the type has to be changed through
// chooseRewardType and not by setting the field.
TEST(PromotionFormModelTest, ChoosingTheComboPreparesItsParts) {
  PromotionFormState s;
  chooseRewardType(s, PromotionRewardType::bundlePrice);
  EXPECT_FALSE(s.wholePurchase);
  ASSERT_EQ(s.groups.size(), 2);
  EXPECT_EQ(s.groups[0].minQty, 1);
  EXPECT_EQ(s.groups[1].minQty, 1);
  EXPECT_FALSE(buildPromotion(s, std::nullopt)) << "a combo without its price is not saved";
  EXPECT_EQ(previewPromotion(s, std::nullopt).reward.bundlePriceCents, 0);
  chooseRewardType(s, PromotionRewardType::percentage);
  EXPECT_EQ(s.groups.size(), 2) << "leaving the combo changes nothing in the scope";
}

TEST(PromotionFormModelTest, LabelsFollowWhatHasLoaded) {
  PromotionFormState s;
  // This flag concerns products and services only; category labels depend on the CategoriesState
  // passed in. A name already known is shown even while the flag is off, and only an unknown id
  // changes from "Cargando…" to not found when it turns on.
  s.itemNamesLoaded = false;
  s.itemNames.insert(QStringLiteral("p1"), QStringLiteral("Pan"));
  CategoriesState loading = CategoriesLoading{};
  CategoriesState loaded = CategoriesLoaded{{}, {category("c1", nullptr, "Bebidas")}, {}};
  EXPECT_EQ(entryLabel(entry(Kind::category, "c1"), s, loading), "Cargando…");
  EXPECT_EQ(entryLabel(entry(Kind::category, "c1"), s, loaded), "Bebidas");
  EXPECT_EQ(entryLabel(entry(Kind::category, "gone"), s, loaded), "Categoría eliminada");
  EXPECT_EQ(entryLabel(entry(Kind::product, "p1"), s, loaded), "Pan");
  EXPECT_EQ(entryLabel(entry(Kind::product, "p2"), s, loaded), "Cargando…");
  s.itemNamesLoaded = true;
  EXPECT_EQ(entryLabel(entry(Kind::product, "p2"), s, loaded), "Producto no encontrado");
  EXPECT_EQ(entryLabel(entry(Kind::service, "s2"), s, loaded), "Servicio no encontrado");
}

// Bebidas > Jugos > Naturales, plus a loop (a <-> b) and a category whose parent is unknown.
const QList<CategoryEntity> kTree{
    category("bebidas", nullptr, "Bebidas"), category("jugos", "bebidas", "Bebidas / Jugos"),
    category("naturales", "jugos", "Bebidas / Jugos / Naturales"), category("a", "b", "A"), category("b", "a", "B"),
    category("huerfana", "borrada", "Huérfana"), category("pan", nullptr, "Pan")};

// The walk starts at the included category and climbs by parentId, comparing each id with the
// exclusion before looking that category up: naturales, jugos, bebidas. So "borrada" is found as
// the parent of "huerfana" although it is not in the tree. The a/b pair needs a stop for ids
// already visited, or the climb would not end. Products match by their own id, and a category
// exclusion does not cover them here.
TEST(PromotionFormModelTest, TheCategoryWalkFindsSwallowedInclusions) {
  const struct {
    PromotionScopeEntry exclusion;
    PromotionScopeEntry include;
    bool covers;
  } cases[] = {
      {entry(Kind::category, "bebidas"), entry(Kind::category, "naturales"), true},
      {entry(Kind::category, "jugos"), entry(Kind::category, "naturales"), true},
      {entry(Kind::category, "naturales"), entry(Kind::category, "bebidas"), false},
      {entry(Kind::product, "p1"), entry(Kind::product, "p1"), true},
      {entry(Kind::category, "bebidas"), entry(Kind::product, "p1"), false},
      {entry(Kind::category, "pan"), entry(Kind::category, "a"), false},        // a loop ends the walk
      {entry(Kind::category, "bebidas"), entry(Kind::category, "huerfana"), false},  // unknown parent
      {entry(Kind::category, "borrada"), entry(Kind::category, "huerfana"), true},   // reached before looking it up
      {entry(Kind::category, "bebidas"), entry(Kind::category, "no-cargada"), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(exclusionCovers(c.exclusion, c.include, kTree), c.covers)
        << c.exclusion.id.toStdString() << " / " << c.include.id.toStdString();
}

TEST(PromotionFormModelTest, AWhollySwallowedGroupBlocksTheSave) {
  const QString blocking = QStringLiteral(
      "Todo lo que incluye la promoción está excluido: nunca se aplicaría. Quita la excepción o cambia el alcance.");
  PromotionFormState s;
  s.wholePurchase = false;
  // Only "naturales" falls under the exclusions, so "pan" keeps the first group alive. The second
  // group has no entries and must not count either way.
  s.groups = {PromotionScopeGroup{0, {entry(Kind::category, "naturales"), entry(Kind::category, "pan")}},
              PromotionScopeGroup{}};
  // Both "bebidas" and "jugos" cover "naturales". It is reported once, with "bebidas", because the
  // order of the exclusions decides and not the nearest ancestor.
  s.exclusions = {entry(Kind::product, "p9"), entry(Kind::category, "bebidas"), entry(Kind::category, "jugos")};
  const auto swallowed = annulledIncludes(s, kTree);
  ASSERT_EQ(swallowed.size(), 1);
  EXPECT_EQ(swallowed[0].include.id, "naturales");
  EXPECT_EQ(swallowed[0].exclusion.id, "bebidas") << "paired with the first exclusion that covers it";
  EXPECT_EQ(groupAnnulledError(s, kTree), std::nullopt) << "a group swallowed in part is saved";

  // Removing "pan" leaves "naturales" alone, so nothing in the group survives and the save is
  // blocked.
  s.groups[0].entries.removeLast();
  EXPECT_EQ(groupAnnulledError(s, kTree), std::optional<QString>(blocking));
  EXPECT_EQ(groupAnnulledError(s, {}), std::nullopt) << "without loaded categories nothing is walked";
  // The groups and exclusions stay in the state when the whole purchase is switched on, but the
  // groups are no longer in effect, so neither the error nor the warnings may look at them.
  s.wholePurchase = true;
  EXPECT_EQ(groupAnnulledError(s, kTree), std::nullopt);
  EXPECT_TRUE(annulledIncludes(s, kTree).isEmpty());
}

}  // namespace
}  // namespace morvia
