/*
 * Maps each reward kind to its icon, foreground colour and background colour. The colour functions
 * pick paired roles of the scheme, such as primaryContainer behind onPrimaryContainer, so a change
 * to a kind in one needs the matching change in the other to keep the icon readable.
 */
#include "features/promotions/presentation/widgets/promotion_type_style.h"

namespace morvia {

PromoIcon PromotionTypeStyle::iconFor(PromotionRewardType type) {
  switch (type) {
    case PromotionRewardType::percentage: return PromoIcon::percent;
    case PromotionRewardType::fixedAmount: return PromoIcon::payments;
    case PromotionRewardType::freeItems: return PromoIcon::gift;
    case PromotionRewardType::bundlePrice: return PromoIcon::box;
  }
  // Values outside the enumeration get the percent icon, while the colour functions fall back to
  // the plain surface pair.
  return PromoIcon::percent;
}

// The theme has no highest surface container; the bundle kind takes the surface roles.
QColor PromotionTypeStyle::colorFor(PromotionRewardType type, const ColorScheme& s) {
  switch (type) {
    case PromotionRewardType::percentage: return s.onPrimaryContainer;
    case PromotionRewardType::fixedAmount: return s.onSecondaryContainer;
    case PromotionRewardType::freeItems: return s.onTertiaryContainer;
    case PromotionRewardType::bundlePrice: return s.onSurfaceVariant;
  }
  return s.onSurface;
}

// The bundle kind pairs scaffoldBackground with the onSurfaceVariant that colorFor gives it.
QColor PromotionTypeStyle::bgColorFor(PromotionRewardType type, const ColorScheme& s) {
  switch (type) {
    case PromotionRewardType::percentage: return s.primaryContainer;
    case PromotionRewardType::fixedAmount: return s.secondaryContainer;
    case PromotionRewardType::freeItems: return s.tertiaryContainer;
    case PromotionRewardType::bundlePrice: return s.scaffoldBackground;
  }
  return s.surface;
}

}  // namespace morvia
