/*
 * Works out the discounts a cart's lines earn from a list of promotions, taken strictly in the
 * order given. For each promotion a run resolves the scope into groups of lines, removes lines
 * consumed by an earlier exclusive promotion, checks the rules, computes the reward and cuts it to
 * the room left on each line. Grants accumulate across promotions, so an earlier one takes room
 * from a later one. The two entry points share that run and differ in how a scope is found: by
 * testing every line, or through an index and prepared targets; both ways must give the same
 * groups. A line's index is used as its position in the cart list, so the two must agree.
 */
#include "features/promotions/domain/promotion_engine.h"

#include "core/utils/money.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

namespace morvia {

namespace {

// Every grant is whole pesos, as the document states the line's discount: the stored and
// uploaded discounts then add up to what the cashier and the customer see. A share or a
// rate rounds to the nearest peso (halves away from zero, `roundedPesosCents`); a grant
// is cut to whole pesos (`wholePesosCents`), so an amount with cents ($999,50) grants
// its whole pesos ($999).

int64_t roomOf(const PromoLine& line) { return std::max<int64_t>(0, line.grossCents - line.manualDiscountCents); }

// The vectors are parallel: required[g] belongs to groups[g]. An empty scope tells the run to skip
// the promotion.
struct RuleScope {
  std::vector<std::vector<const PromoLine*>> groups;  // ascending group number
  std::vector<int64_t> required;                      // one per group, >= 1
};

struct Unit {
  int index;
  int64_t priceCents;
};

const PromotionTarget& deref(const PromotionTarget* t) { return *t; }

// A line without a category fails every category target, and isService keeps product and service
// ids apart even when the texts are equal.
bool matches(const PromotionTarget& target, const PromoLine& line) {
  switch (target.matchType) {
    case PromotionMatchType::all:
      return true;
    case PromotionMatchType::category:
      return line.categoryId && target.matchIds.contains(*line.categoryId);
    case PromotionMatchType::product:
      return !line.isService && target.matchIds.contains(line.itemId);
    case PromotionMatchType::service:
      return line.isService && target.matchIds.contains(line.itemId);
  }
  return false;
}

// The units a group asks for: the ceiling of its include targets' largest minimum
// quantity, or 1 when none is above 0.
template <class Targets>
int64_t requiredOf(const Targets& targets) {
  // Starting at 0 makes negative minimums count as none. Minimums of 1.5 and 2.2 give a largest of
  // 2.2 and so 3 units. The result is at least 1, which bundlePrice needs because it divides by
  // it.
  double largest = 0;
  for (const auto& t : targets) largest = std::max(largest, std::max(0.0, deref(t).minQty));
  return largest > 0 ? static_cast<int64_t>(std::ceil(largest)) : 1;
}

// None when the promotion has no scope at all; a scope without groups when a group
// matched no line.
std::optional<RuleScope> resolveScope(const PromotionEntity& promotion, const QList<PromoLine>& lines) {
  if (promotion.targets.isEmpty()) return std::nullopt;
  std::vector<const PromotionTarget*> exclusions;
  // The ordered map yields groups by ascending number. freeItems depends on this, since it works
  // on the first group alone.
  std::map<int64_t, std::vector<const PromotionTarget*>> includes;
  for (const auto& t : promotion.targets) {
    if (t.mode == PromotionTargetMode::exclude)
      exclusions.push_back(&t);
    else
      includes[t.groupNo].push_back(&t);
  }
  // Exclusions alone do not mean "everything else": without an include target the promotion has no
  // scope.
  if (includes.empty()) return std::nullopt;

  RuleScope scope;
  for (const auto& [groupNo, targets] : includes) {
    std::vector<const PromoLine*> groupLines;
    for (const auto& line : lines) {
      const bool excluded = std::any_of(exclusions.begin(), exclusions.end(),
                                        [&](const PromotionTarget* t) { return matches(*t, line); });
      if (excluded) continue;
      if (std::any_of(targets.begin(), targets.end(), [&](const PromotionTarget* t) { return matches(*t, line); }))
        groupLines.push_back(&line);
    }
    // Groups are joint requirements, so one group without lines discards those already found.
    if (groupLines.empty()) return RuleScope{};
    scope.groups.push_back(std::move(groupLines));
    scope.required.push_back(requiredOf(targets));
  }
  return scope;
}

// The cart's lines by the ids that targets match them on, for one run: a target's lines
// are then found through its ids (or the cart's, whichever are fewer) instead of by
// testing every line.
class LineIndex {
 public:
  // Keeps a reference to the list, which must outlive the index. seen_ is copied from excluded_,
  // so excluded_ has to stay declared first.
  explicit LineIndex(const QList<PromoLine>& lines)
      : lines_(lines), excluded_(static_cast<std::size_t>(lines.size()), 0), seen_(excluded_) {
    for (const auto& line : lines) {
      (line.isService ? services_ : products_)[line.itemId].push_back(line.index);
      if (line.categoryId) categories_[*line.categoryId].push_back(line.index);
    }
  }

  // The promotion's scope, as resolveScope gives it.
  std::optional<RuleScope> scopeOf(const std::optional<PreparedPromotions::Scope>& prepared) {
    if (!prepared) return std::nullopt;
    // Fresh stamps replace clearing the mark vectors. With the counter at 0, a promotion with two
    // groups uses 1 for its exclusions and 2 and 3 for its groups; the next one starts at 4, so
    // older marks no longer compare equal.
    const int exclusion = ++stamp_;
    for (const auto& t : prepared->exclusions) forEachMatch(t, [&](int i) { excluded_[slot(i)] = exclusion; });
    RuleScope scope;
    for (const auto& group : prepared->groups) {
      // A stamp per group removes repeats within the group, while the same line may still appear
      // in another group.
      const int seen = ++stamp_;
      std::vector<int> found;
      for (const auto& t : group.includes) {
        forEachMatch(t, [&](int i) {
          if (excluded_[slot(i)] == exclusion || seen_[slot(i)] == seen) return;
          seen_[slot(i)] = seen;
          found.push_back(i);
        });
      }
      if (found.empty()) return RuleScope{};
      // Matches arrive in id or hash order. Sorting restores the order resolveScope produces,
      // which settles price ties in sortedUnits and remainder ties in prorateRaw.
      std::sort(found.begin(), found.end());  // cart order
      std::vector<const PromoLine*> groupLines;
      groupLines.reserve(found.size());
      for (int i : found) groupLines.push_back(&lines_[i]);
      scope.groups.push_back(std::move(groupLines));
      scope.required.push_back(group.required);
    }
    return scope;
  }

 private:
  static std::size_t slot(int index) { return static_cast<std::size_t>(index); }

  // Calls fn(index) for each line the target matches (exactly as `matches`), possibly
  // more than once for a line.
  template <class Fn>
  void forEachMatch(const PreparedPromotions::Target& target, Fn&& fn) const {
    if (target.matchType == PromotionMatchType::all) {
      for (const auto& line : lines_) fn(line.index);
      return;
    }
    const auto& byId = target.matchType == PromotionMatchType::category ? categories_
                       : target.matchType == PromotionMatchType::product ? products_
                                                                          : services_;
    // Walks the shorter side. With 2000 target ids and 5 distinct products in the cart, the 5 are
    // looked up in idSet; with 3 target ids, those 3 are looked up in the cart's map.
    if (static_cast<std::size_t>(target.ids.size()) <= byId.size()) {
      for (const QString& id : target.ids)
        if (auto it = byId.find(id); it != byId.end())
          for (int i : it->second) fn(i);
    } else {
      for (const auto& [id, indices] : byId)
        if (target.idSet.contains(id))
          for (int i : indices) fn(i);
    }
  }

  const QList<PromoLine>& lines_;
  std::unordered_map<QString, std::vector<int>> products_;
  std::unordered_map<QString, std::vector<int>> services_;
  std::unordered_map<QString, std::vector<int>> categories_;
  std::vector<int> excluded_;
  std::vector<int> seen_;
  // Incremented before each use, so the zeros the mark vectors start with never equal a live
  // stamp.
  int stamp_ = 0;
};

// None when a clock text cannot be read (the promotion then does not apply).
std::optional<bool> conditionsMet(const PromoContext& context, const PromotionEntity& promotion,
                                  const std::vector<const PromoLine*>& scoped, int64_t cartTotal) {
  // All rules must hold, and a promotion without rules passes. Checking stops at the first rule
  // that fails, so a later unreadable clock is then not reached.
  for (const auto& rule : promotion.rules) {
    bool holds = false;
    switch (rule.type) {
      case PromotionRuleType::dayOfWeek:
        // Qt numbers the days from 1 for Monday to 7 for Sunday, so the rule's days must use the
        // same numbers.
        holds = rule.days.contains(context.now.date().dayOfWeek());
        break;
      case PromotionRuleType::timeRange: {
        const auto from = parsePromotionClock(rule.timeFrom);
        const auto to = parsePromotionClock(rule.timeTo);
        if (!from || !to) return std::nullopt;
        const QTime t = context.now.time();
        const int minute = t.hour() * 60 + t.minute();
        // Both ends are included and seconds are ignored: a range of 18:00 to 20:00 is 1080 to
        // 1200, so 20:00:59 still holds and 20:01 does not.
        holds = *from <= minute && minute <= *to;
        break;
      }
      case PromotionRuleType::minSubtotal:
        // Compares the whole cart net of manual discounts, not just the lines in scope, and grants
        // of earlier promotions do not lower it.
        holds = cartTotal >= rule.minSubtotalCents;
        break;
      case PromotionRuleType::minQuantity: {
        double units = 0;
        for (const auto* line : scoped) units += line->units();
        holds = units >= rule.minQuantity;
        break;
      }
      case PromotionRuleType::customerTag:
        // Tags reach here from the register, the pull and the promotion form, each with
        // its own casing and blanks: "VIP " and "vip" name the same segment.
        holds = std::any_of(rule.tags.begin(), rule.tags.end(), [&](const QString& tag) {
          const QString wanted = tag.trimmed();
          // A blank tag is rejected first; otherwise it would match a customer whose own tag is
          // blank.
          return !wanted.isEmpty() &&
                 std::any_of(context.customerTags.begin(), context.customerTags.end(), [&](const QString& own) {
                   return own.trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
                 });
        });
        break;
      case PromotionRuleType::customer:
        // A sale without a customer fails this rule, as one without a store fails the next.
        holds = context.customerId && rule.ids.contains(*context.customerId);
        break;
      case PromotionRuleType::store:
        holds = context.storeId && rule.ids.contains(*context.storeId);
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// Spreads `amount` over keys by weight: whole-peso shares, the remainder (which can be
// negative, and carries the amount's cents) to the first key of the largest weight,
// shares below one cent dropped. The grant then cuts that share to whole pesos.
std::vector<std::pair<int, int64_t>> prorateRaw(const std::vector<std::pair<int, int64_t>>& weights, int64_t amount) {
  if (weights.empty() || amount <= 0) return {};
  int64_t total = 0;
  for (const auto& [key, w] : weights) total += w;
  if (total <= 0) return {};
  std::vector<std::pair<int, int64_t>> shares;
  int64_t sum = 0;
  std::size_t largest = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    // Multiplied in 128 bits because cents times cents can exceed 64 bits.
    const auto product = static_cast<double>(static_cast<__int128>(amount) * weights[i].second);
    const int64_t share = roundedPesosCents(product / static_cast<double>(total));
    shares.emplace_back(weights[i].first, share);
    sum += share;
    // The strict comparison keeps the first of equal weights as the one that takes the remainder.
    if (weights[i].second > weights[largest].second) largest = i;
  }
  // Makes the shares add up to the amount. 100000 cents over three equal weights gives 33300 each,
  // and the missing 100 makes the first 33400. 100 cents over two equal weights rounds to 100
  // each, so the first falls to 0 and is dropped below.
  shares[largest].second += amount - sum;
  std::erase_if(shares, [](const auto& s) { return s.second < 1; });
  return shares;
}

// The weights are parallel to the lines; the result is keyed by line index.
std::vector<std::pair<int, int64_t>> prorate(const std::vector<const PromoLine*>& lines,
                                             const std::vector<int64_t>& weights, int64_t amount) {
  std::vector<std::pair<int, int64_t>> keyed;
  keyed.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) keyed.emplace_back(lines[i]->index, weights[i]);
  return prorateRaw(keyed, amount);
}

PromoLineDiscounts asDiscounts(const std::vector<std::pair<int, int64_t>>& amounts) {
  PromoLineDiscounts out;
  for (const auto& [index, cents] : amounts)
    if (cents > 0) out.emplace_back(index, PromoLineDiscount{cents, 0});
  return out;
}

// A line that sits in several groups is kept once, at its first appearance, so that a percentage
// or fixed amount is not given to it twice.
std::vector<const PromoLine*> unionOf(const std::vector<std::vector<const PromoLine*>>& groups) {
  std::vector<const PromoLine*> out;
  std::set<int> seen;
  for (const auto& g : groups)
    for (const auto* line : g)
      if (seen.insert(line->index).second) out.push_back(line);
  return out;
}

// One record per unit of every counted (not weighed, not hourly) line at the whole pesos
// the line charges for it, cheapest first; equal prices keep the order of their lines.
std::vector<Unit> sortedUnits(const std::vector<const PromoLine*>& lines) {
  std::vector<Unit> units;
  for (const auto* line : lines) {
    if (line->weightQty) continue;
    const int64_t price = wholePesosCents(line->unitPriceCents);
    for (int64_t q = 0; q < line->quantity; ++q) units.push_back({line->index, price});
  }
  // Stability matters: among equal prices it decides which line receives the free units.
  std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.priceCents < b.priceCents; });
  return units;
}

PromoLineDiscounts percentage(const PromotionReward& reward, const std::vector<const PromoLine*>& lines) {
  // Written as a negation so that a NaN percentage is rejected as well.
  if (!(reward.pct > 0)) return {};
  std::vector<const PromoLine*> discounted;
  std::vector<int64_t> amounts;
  int64_t sum = 0;
  for (const auto* line : lines) {
    const double base = static_cast<double>(roomOf(*line));
    // The base is the line after its manual discount, before other promotions. 15 % of 1234500
    // cents is 185175, which rounds to 185200.
    const int64_t discount = roundedPesosCents(base * reward.pct / 100.0);
    if (discount <= 0) continue;
    discounted.push_back(line);
    amounts.push_back(discount);
    sum += discount;
  }
  // The uncapped discounts serve as weights, so the cap keeps their proportions: 300000 and 100000
  // under a cap of 200000 become 150000 and 50000.
  if (reward.maxDiscountCents > 0 && sum > reward.maxDiscountCents)
    return asDiscounts(prorate(discounted, amounts, reward.maxDiscountCents));
  std::vector<std::pair<int, int64_t>> keyed;
  for (std::size_t i = 0; i < discounted.size(); ++i) keyed.emplace_back(discounted[i]->index, amounts[i]);
  return asDiscounts(keyed);
}

PromoLineDiscounts fixedAmount(const PromotionReward& reward, const std::vector<const PromoLine*>& lines) {
  if (reward.amountCents < 1 || lines.empty()) return {};
  std::vector<std::pair<int, int64_t>> amounts;
  switch (reward.per) {
    case FixedAmountScope::sale: {
      // Weighting by room gives nothing to lines already fully discounted by hand; if no line has
      // room, the weights total 0 and prorateRaw returns nothing.
      std::vector<int64_t> weights;
      for (const auto* line : lines) weights.push_back(roomOf(*line));
      amounts = prorate(lines, weights, reward.amountCents);
      break;
    }
    case FixedAmountScope::line:
      for (const auto* line : lines) amounts.emplace_back(line->index, reward.amountCents);
      break;
    case FixedAmountScope::unit:
      // A weighed line counts as one unit whatever its weight. The product may exceed what the
      // line costs; the run cuts it to the line's room.
      for (const auto* line : lines)
        amounts.emplace_back(line->index, reward.amountCents * (line->weightQty ? 1 : line->quantity));
      break;
  }
  return asDiscounts(amounts);
}

PromoLineDiscounts freeItems(const PromotionReward& reward, const std::vector<std::vector<const PromoLine*>>& groups) {
  if (groups.empty() || reward.buy <= 0 || reward.pay <= 0 || reward.pay >= reward.buy) return {};
  const auto units = sortedUnits(groups.front());
  const auto count = static_cast<int64_t>(units.size());
  if (count < reward.buy) return {};
  // Only complete sets count: buy 3 pay 2 with 7 units gives 2 sets and 2 free units, the cheapest
  // two. As pay is above 0, the free count stays below the unit count and the indexing in range.
  const int64_t free = (count / reward.buy) * (reward.buy - reward.pay);
  PromoLineDiscounts out;
  for (int64_t i = 0; i < free; ++i) {
    const Unit& u = units[static_cast<std::size_t>(i)];
    // Free units of one line are merged into one entry, which sums their prices and counts them.
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == u.index; });
    if (it == out.end()) {
      out.emplace_back(u.index, PromoLineDiscount{u.priceCents, 1});
    } else {
      it->second.discountCents += u.priceCents;
      it->second.freeQty += 1;
    }
  }
  return out;
}

PromoLineDiscounts bundlePrice(const PromotionReward& reward, const std::vector<std::vector<const PromoLine*>>& groups,
                               const std::vector<int64_t>& required) {
  if (reward.bundlePriceCents <= 0 || groups.empty()) return {};
  std::vector<std::vector<Unit>> units;
  // -1 means no group has been counted yet; 0 could not serve, as it is a real result.
  int64_t bundles = -1;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    units.push_back(sortedUnits(groups[g]));
    // The scarcest group limits the bundles: 5 units at 2 per bundle fit 2, 3 units at 1 fit 3, so
    // 2 bundles are made.
    const int64_t fit = static_cast<int64_t>(units.back().size()) / required[g];
    bundles = bundles < 0 ? fit : std::min(bundles, fit);
  }
  if (bundles < 1) return {};
  int64_t regular = 0;
  std::map<int, int64_t> weightByLine;  // ascending line index
  for (std::size_t g = 0; g < groups.size(); ++g) {
    // Each group gives its cheapest units, since sortedUnits puts those first; dearer ones left
    // over stay at full price.
    const auto taken = static_cast<std::size_t>(bundles * required[g]);
    for (std::size_t i = 0; i < taken; ++i) {
      regular += units[g][i].priceCents;
      weightByLine[units[g][i].index] += units[g][i].priceCents;
    }
  }
  // The saving covers all bundles together: units worth 2500000 in 2 bundles at 1000000 leave
  // 500000 to spread. A bundle price that saves nothing yields no reward.
  const int64_t discount = regular - reward.bundlePriceCents * bundles;
  if (discount <= 0) return {};
  return asDiscounts(prorateRaw({weightByLine.begin(), weightByLine.end()}, discount));
}

// Percentage and fixed amount treat the scope as one set of lines; the other two need the groups
// kept apart.
PromoLineDiscounts computeReward(const PromotionEntity& promotion, const RuleScope& scope) {
  switch (promotion.reward.type) {
    case PromotionRewardType::percentage:
      return percentage(promotion.reward, unionOf(scope.groups));
    case PromotionRewardType::fixedAmount:
      return fixedAmount(promotion.reward, unionOf(scope.groups));
    case PromotionRewardType::freeItems:
      return freeItems(promotion.reward, scope.groups);
    case PromotionRewardType::bundlePrice:
      return bundlePrice(promotion.reward, scope.groups, scope.required);
  }
  return {};
}

}  // namespace

// Returns minutes since midnight: "8:05" gives 485. A text with seconds has three pieces and is
// refused, as is "24:00".
std::optional<int> parsePromotionClock(const QString& text) {
  const auto pieces = text.split(QLatin1Char(':'));
  if (pieces.size() != 2) return std::nullopt;
  bool okH = false;
  bool okM = false;
  const int h = pieces[0].toInt(&okH, 10);
  const int m = pieces[1].toInt(&okM, 10);
  if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59) return std::nullopt;
  return h * 60 + m;
}

namespace {

// One run of the engine; `scopeOf(i, promotion)` resolves the scope of the i-th promotion.
template <class ScopeOf>
PromotionOutcome run(const PromoContext& context, const QList<PromoLine>& lines,
                     const QList<PromotionEntity>& promotions, ScopeOf&& scopeOf) {
  if (lines.isEmpty() || promotions.isEmpty()) return PromotionOutcome::empty();

  int64_t cartTotal = 0;
  for (const auto& line : lines) {
    const int64_t net = line.grossCents - line.manualDiscountCents;
    // A line discounted below zero is left out instead of lowering the total.
    if (net >= 1) cartTotal += net;
  }
  // Both vectors are indexed by line and live for the whole run; they are how earlier promotions
  // affect later ones.
  std::vector<int64_t> granted(static_cast<std::size_t>(lines.size()), 0);
  std::vector<bool> consumed(static_cast<std::size_t>(lines.size()), false);
  PromotionOutcome outcome;

  for (qsizetype p = 0; p < promotions.size(); ++p) {
    const PromotionEntity& promotion = promotions[p];
    auto scope = scopeOf(p, promotion);
    if (!scope || scope->groups.empty()) continue;
    bool emptied = false;
    for (auto& group : scope->groups) {
      // Done before the rules and the reward, so consumed lines count neither towards a minimum
      // quantity nor towards free units or bundles. Losing all the lines of one group rules the
      // promotion out.
      std::erase_if(group, [&](const PromoLine* line) { return consumed[static_cast<std::size_t>(line->index)]; });
      emptied = emptied || group.empty();
    }
    if (emptied) continue;

    std::vector<const PromoLine*> scoped;
    for (const auto& group : scope->groups) scoped.insert(scoped.end(), group.begin(), group.end());
    // Compared with an explicit true because an optional holding false would itself test as true;
    // a failed rule and an unreadable clock both skip.
    if (conditionsMet(context, promotion, scoped, cartTotal) != std::optional<bool>(true)) continue;

    const auto reward = computeReward(promotion, *scope);
    if (reward.empty()) continue;

    PromoLineDiscounts grants;
    int64_t total = 0;
    for (const auto& [index, discount] : reward) {
      const auto slot = static_cast<std::size_t>(index);
      // Keeps the sum of grants within the line: with 10000 cents of room and 8000 already
      // granted, a reward of 5000 is cut to 2000.
      const int64_t room = roomOf(lines[index]) - granted[slot];
      if (room < 1) continue;
      const int64_t grant = wholePesosCents(std::min(discount.discountCents, room));
      if (grant < 1) continue;
      grants.emplace_back(index, PromoLineDiscount{grant, discount.freeQty});
      total += grant;
    }
    // A promotion that grants nothing is not reported and consumes no line, even when exclusive.
    if (total < 1) continue;

    for (const auto& [index, discount] : grants) {
      granted[static_cast<std::size_t>(index)] += discount.discountCents;
      // Only lines that received money are consumed; others in the scope stay open to later
      // promotions.
      if (promotion.exclusive) consumed[static_cast<std::size_t>(index)] = true;
    }
    outcome.applied.append(AppliedPromotion{promotion.id, promotion.name, promotion.reward.type, total, std::move(grants)});
  }

  // Sums all promotions per line, in ascending line index.
  for (std::size_t i = 0; i < granted.size(); ++i)
    if (granted[i] > 0) outcome.lineDiscounts.emplace_back(static_cast<int>(i), granted[i]);
  return outcome;
}

// The list keeps the first occurrence of each id for walking, and the set answers lookups. Repeats
// are dropped so that the list's size is a fair measure when forEachMatch picks the shorter side.
PreparedPromotions::Target preparedTarget(const PromotionTarget& target) {
  PreparedPromotions::Target out;
  out.matchType = target.matchType;
  for (const QString& id : target.matchIds)
    if (!out.idSet.contains(id)) {
      out.idSet.insert(id);
      out.ids.append(id);
    }
  return out;
}

}  // namespace

// Does the work that does not depend on a cart once, so that each run only has to match lines. The
// grouping must stay in step with resolveScope.
PreparedPromotions::PreparedPromotions(QList<PromotionEntity> promotions) : promotions_(std::move(promotions)) {
  scopes_.reserve(static_cast<std::size_t>(promotions_.size()));
  for (const auto& promotion : promotions_) {
    Scope scope;
    std::map<int64_t, std::vector<const PromotionTarget*>> includes;
    for (const auto& t : promotion.targets) {
      if (t.mode == PromotionTargetMode::exclude) scope.exclusions.push_back(preparedTarget(t));
      else includes[t.groupNo].push_back(&t);
    }
    if (includes.empty()) {
      // An empty entry keeps scopes_ aligned with promotions_, since the run looks scopes up by
      // the promotion's position.
      scopes_.emplace_back();
      continue;
    }
    for (const auto& [groupNo, targets] : includes) {
      Group group;
      for (const auto* t : targets) group.includes.push_back(preparedTarget(*t));
      group.required = requiredOf(targets);
      scope.groups.push_back(std::move(group));
    }
    scopes_.emplace_back(std::move(scope));
  }
}

PromotionOutcome applyPromotions(const PromoContext& context, const QList<PromoLine>& lines,
                                 const QList<PromotionEntity>& promotions) {
  return run(context, lines, promotions,
             [&](qsizetype, const PromotionEntity& promotion) { return resolveScope(promotion, lines); });
}

PromotionOutcome applyPromotions(const PromoContext& context, const QList<PromoLine>& lines,
                                 const PreparedPromotions& promotions) {
  // Repeats the run's own check so that no index is built for an empty cart or list.
  if (lines.isEmpty() || promotions.isEmpty()) return PromotionOutcome::empty();
  // Built once per call and shared by all promotions of the run; the lambda holds it by reference
  // because scopeOf advances its stamps.
  LineIndex index(lines);
  return run(context, lines, promotions.promotions(), [&](qsizetype p, const PromotionEntity&) {
    return index.scopeOf(promotions.scopes()[static_cast<std::size_t>(p)]);
  });
}

}  // namespace morvia
