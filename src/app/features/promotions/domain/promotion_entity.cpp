/*
 * Translates the promotion enumerations to and from their text codes and answers lookups on an
 * engine outcome. Rewards, fixed-amount scopes, rule types and match types each have one table
 * that is read in both directions, so a code written by one function is understood by its
 * counterpart. Target modes need no table, since any text maps to one of the two.
 */
#include "features/promotions/domain/promotion_entity.h"

#include <array>

namespace morvia {

namespace {

// Linear search by enumerator. A value without a row gives a null QString, and the compiler does
// not notice the gap, so a new enumerator needs its row added by hand.
template <class E, std::size_t N>
QString codeOf(const std::array<std::pair<E, const char*>, N>& table, E value) {
  for (const auto& [e, code] : table)
    if (e == value) return QString::fromLatin1(code);
  return {};
}

// Compares the whole text without trimming: "line" finds its row, "line " gives none.
template <class E, std::size_t N>
std::optional<E> valueOf(const std::array<std::pair<E, const char*>, N>& table, const QString& code) {
  for (const auto& [e, c] : table)
    if (code == QLatin1String(c)) return e;
  return std::nullopt;
}

constexpr std::array<std::pair<PromotionRewardType, const char*>, 4> kRewardTypes{{
    {PromotionRewardType::percentage, "percentage"},
    {PromotionRewardType::fixedAmount, "fixed_amount"},
    {PromotionRewardType::freeItems, "free_items"},
    {PromotionRewardType::bundlePrice, "bundle_price"},
}};

constexpr std::array<std::pair<FixedAmountScope, const char*>, 3> kScopes{{
    {FixedAmountScope::sale, "sale"},
    {FixedAmountScope::line, "line"},
    {FixedAmountScope::unit, "unit"},
}};

constexpr std::array<std::pair<PromotionRuleType, const char*>, 7> kRuleTypes{{
    {PromotionRuleType::dayOfWeek, "day_of_week"},
    {PromotionRuleType::timeRange, "time_range"},
    {PromotionRuleType::minSubtotal, "min_subtotal"},
    {PromotionRuleType::minQuantity, "min_quantity"},
    {PromotionRuleType::customerTag, "customer_tag"},
    {PromotionRuleType::customer, "customer"},
    {PromotionRuleType::store, "store"},
}};

constexpr std::array<std::pair<PromotionMatchType, const char*>, 4> kMatchTypes{{
    {PromotionMatchType::all, "all"},
    {PromotionMatchType::category, "category"},
    {PromotionMatchType::product, "product"},
    {PromotionMatchType::service, "service"},
}};

}  // namespace

QString promotionRewardTypeCode(PromotionRewardType type) { return codeOf(kRewardTypes, type); }
std::optional<PromotionRewardType> promotionRewardTypeFrom(const QString& code) {
  return valueOf(kRewardTypes, code);
}

QString fixedAmountScopeCode(FixedAmountScope scope) { return codeOf(kScopes, scope); }
std::optional<FixedAmountScope> fixedAmountScopeFrom(const QString& code) {
  // Handled before the lookup because no row has an empty code; the table alone would give none.
  if (code.isEmpty()) return FixedAmountScope::sale;
  return valueOf(kScopes, code);
}

QString promotionRuleTypeCode(PromotionRuleType type) { return codeOf(kRuleTypes, type); }
std::optional<PromotionRuleType> promotionRuleTypeFrom(const QString& code) { return valueOf(kRuleTypes, code); }

QString promotionMatchTypeCode(PromotionMatchType type) { return codeOf(kMatchTypes, type); }
std::optional<PromotionMatchType> promotionMatchTypeFrom(const QString& code) {
  return valueOf(kMatchTypes, code);
}

QString promotionTargetModeCode(PromotionTargetMode mode) {
  return mode == PromotionTargetMode::exclude ? QStringLiteral("exclude") : QStringLiteral("include");
}
PromotionTargetMode promotionTargetModeFrom(const QString& code) {
  return code == QLatin1String("exclude") ? PromotionTargetMode::exclude : PromotionTargetMode::include;
}

// A line without an entry is a normal case. With entries {0, 500} and {2, 150}, index 2 gives 150
// and index 1 gives 0.
int64_t PromotionOutcome::discountFor(int index) const {
  for (const auto& [i, cents] : lineDiscounts)
    if (i == index) return cents;
  return 0;
}

// Built on the first call and alive until the program ends, so callers may keep the reference.
const PromotionOutcome& PromotionOutcome::empty() {
  static const PromotionOutcome kEmpty;
  return kEmpty;
}

}  // namespace morvia
