#pragma once
// Look of the pill-shaped segmented control.
#include "core/theme/app_tokens.h"

#include <QtCore/QList>
#include <QtGui/QColor>

namespace morvia {

struct PillSegmentedTheme {
  QColor trackColor;
  QColor trackBorderColor;
  QColor selectedPillColor;
  QColor selectedForeground;
  QColor unselectedForeground;
  QList<BoxShadow> selectedPillShadows;
  qreal pillRadius = 20;
  qreal trackRadius = 24;
  qreal pillPaddingH = 11;
  qreal pillPaddingV = 11;
  qreal iconSize = 14;
  qreal labelSize = 13;
  int animationMs = 150;

  static PillSegmentedTheme light();
  static PillSegmentedTheme dark();
  static PillSegmentedTheme of(Brightness b) { return b == Brightness::dark ? dark() : light(); }

  // Colours and sizes interpolated by t; the shadows are this theme's below t = 0.5 and
  // the other's from 0.5 on; the duration stays 150 ms. A null `other` gives this theme.
  PillSegmentedTheme lerp(const PillSegmentedTheme* other, double t) const;

  friend bool operator==(const PillSegmentedTheme&, const PillSegmentedTheme&) = default;
};

// Linear interpolation of two colours, channel by channel, alpha included.
QColor lerpColor(const QColor& a, const QColor& b, double t);

}  // namespace morvia
