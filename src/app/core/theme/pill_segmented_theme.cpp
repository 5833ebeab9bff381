/*
 * Supplies the light and dark looks of the pill control and blends one look into another. light()
 * and dark() set colours and shadows and leave the sizes at their defaults, so a blend between
 * these two changes no size.
 */
#include "core/theme/pill_segmented_theme.h"

#include <algorithm>
#include <cmath>

namespace morvia {

// Rounds to the nearest step: alpha 31 towards 20 at t = 0.5 is 25.5 and gives 26. The clamp keeps
// channels valid when t lies outside 0..1.
QColor lerpColor(const QColor& a, const QColor& b, double t) {
  auto mix = [t](int x, int y) { return std::clamp(static_cast<int>(std::lround(x + (y - x) * t)), 0, 255); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

PillSegmentedTheme PillSegmentedTheme::light() {
  PillSegmentedTheme t;
  t.trackColor = colorArgb(0x1F201E1D);
  // Qt::transparent is black with alpha 0, so a blend towards the dark theme's white border passes
  // through grey: halfway it is 128 in each colour channel with alpha 28.
  t.trackBorderColor = Qt::transparent;
  t.selectedPillColor = Qt::white;
  t.selectedForeground = QColor(0x0E, 0x7A, 0x57);
  t.unselectedForeground = QColor(0x6F, 0x69, 0x68);
  t.selectedPillShadows = {BoxShadow{colorArgb(0x1A000000), QPointF(0, 1), 3, 0}};
  return t;
}

PillSegmentedTheme PillSegmentedTheme::dark() {
  PillSegmentedTheme t;
  t.trackColor = colorArgb(0x14FFFFFF);
  t.trackBorderColor = colorArgb(0x38FFFFFF);
  t.selectedPillColor = Qt::white;
  t.selectedForeground = QColor(0x0E, 0x7A, 0x57);
  t.unselectedForeground = colorArgb(0xBFFFFFFF);
  t.selectedPillShadows = {BoxShadow{colorArgb(0x33000000), QPointF(0, 1), 3, 0}};
  return t;
}

PillSegmentedTheme PillSegmentedTheme::lerp(const PillSegmentedTheme* other, double t) const {
  if (!other) return *this;
  // Unlike the colours, sizes are not clamped: 20 towards 24 at t = 1.5 gives 26.
  auto num = [t](qreal a, qreal b) { return a + (b - a) * t; };
  PillSegmentedTheme r;
  r.trackColor = lerpColor(trackColor, other->trackColor, t);
  r.trackBorderColor = lerpColor(trackBorderColor, other->trackBorderColor, t);
  r.selectedPillColor = lerpColor(selectedPillColor, other->selectedPillColor, t);
  r.selectedForeground = lerpColor(selectedForeground, other->selectedForeground, t);
  r.unselectedForeground = lerpColor(unselectedForeground, other->unselectedForeground, t);
  r.selectedPillShadows = t < 0.5 ? selectedPillShadows : other->selectedPillShadows;
  r.pillRadius = num(pillRadius, other->pillRadius);
  r.trackRadius = num(trackRadius, other->trackRadius);
  r.pillPaddingH = num(pillPaddingH, other->pillPaddingH);
  r.pillPaddingV = num(pillPaddingV, other->pillPaddingV);
  r.iconSize = num(iconSize, other->iconSize);
  r.labelSize = num(labelSize, other->labelSize);
  r.animationMs = 150;
  return r;
}

}  // namespace morvia
