#pragma once
// Which promotions apply to a cart and how much each grants per line.
// Pure and synchronous: the same inputs always give the same outcome.
#include "features/promotions/domain/promotion_entity.h"

namespace morvia {

// `lines[i].index` must equal i. `promotions` come in evaluation order (priority
// descending, then oldest first). Promotions that cannot work (no targets, empty groups,
// zero amounts, impossible buy/pay values, unreadable clock texts) simply do not apply.
PromotionOutcome applyPromotions(const PromoContext& context, const QList<PromoLine>& lines,
                                 const QList<PromotionEntity>& promotions);

// Minutes of the day of an "H:mm" text (two decimal integers, hours 0..23, minutes
// 0..59), or none.
std::optional<int> parsePromotionClock(const QString& text);

}  // namespace morvia
