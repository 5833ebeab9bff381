#pragma once
// Which promotions apply to a cart and how much each grants per line.
// Pure and synchronous: the same inputs always give the same outcome.
#include "features/promotions/domain/promotion_entity.h"

#include <QtCore/QSet>

#include <optional>
#include <vector>

namespace morvia {

// The promotions of one evaluation order, worked out once for many runs of the engine
// (they change far less often than the cart): each promotion's include groups in
// ascending group number with their required quantities, its exclusions, and every
// target's ids as a set. A run then finds each group's lines through the ids of the cart
// instead of testing every line against every target. The outcome is the same as with
// the plain list.
class PreparedPromotions {
 public:
  struct Target {
    PromotionMatchType matchType = PromotionMatchType::all;
    QStringList ids;    // each id once, in first-seen order
    QSet<QString> idSet;
  };
  struct Group {
    std::vector<Target> includes;
    int64_t required = 1;
  };
  struct Scope {
    std::vector<Group> groups;
    std::vector<Target> exclusions;
  };

  explicit PreparedPromotions(QList<PromotionEntity> promotions);

  const QList<PromotionEntity>& promotions() const { return promotions_; }
  bool isEmpty() const { return promotions_.isEmpty(); }
  // One per promotion, in order; none for a promotion without any include target.
  const std::vector<std::optional<Scope>>& scopes() const { return scopes_; }

 private:
  QList<PromotionEntity> promotions_;
  std::vector<std::optional<Scope>> scopes_;
};

// `lines[i].index` must equal i. `promotions` come in evaluation order (priority
// descending, then oldest first). Promotions that cannot work (no targets, empty groups,
// zero amounts, impossible buy/pay values, unreadable clock texts) simply do not apply.
PromotionOutcome applyPromotions(const PromoContext& context, const QList<PromoLine>& lines,
                                 const QList<PromotionEntity>& promotions);
PromotionOutcome applyPromotions(const PromoContext& context, const QList<PromoLine>& lines,
                                 const PreparedPromotions& promotions);

// Minutes of the day of an "H:mm" text (two decimal integers, hours 0..23, minutes
// 0..59), or none.
std::optional<int> parsePromotionClock(const QString& text);

}  // namespace morvia
