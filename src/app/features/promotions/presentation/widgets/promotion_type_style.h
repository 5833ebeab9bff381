#pragma once
// The icon and colours of each kind of reward, from the theme's colour roles.
#include "core/theme/app_colors.h"
#include "features/promotions/domain/promotion_entity.h"
#include "features/promotions/presentation/widgets/promotion_icons.h"

namespace morvia {

struct PromotionTypeStyle {
  static PromoIcon iconFor(PromotionRewardType type);
  static QColor colorFor(PromotionRewardType type, const ColorScheme& scheme);
  static QColor bgColorFor(PromotionRewardType type, const ColorScheme& scheme);
};

}  // namespace morvia
