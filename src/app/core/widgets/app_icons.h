#pragma once
// The small line icons of the shared widgets, drawn from built-in SVG paths in any
// colour, so that they follow the theme.
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace morvia {

enum class AppIcon {
  search,
  close,
  add,
  person,
  personSearch,
  inventory,
  work,
  info,
  trendingUp,
  trendingDown,
  calculator,
  savings,
  warning,
  image,
  notifications,
  tune,
};

// The icon at `size` logical pixels in `color`, sharp at the device pixel ratio.
QPixmap iconPixmap(AppIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon appIcon(AppIcon icon, const QColor& color, int size = 24);

}  // namespace morvia
