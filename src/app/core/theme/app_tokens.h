#pragma once
// Shared design tokens: brightness, corner radii and shadows.
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtGui/QColor>

namespace morvia {

enum class Brightness { light, dark };

// Radii of the four corners of a rounded box, in logical pixels.
struct CornerRadii {
  qreal topLeft = 0;
  qreal topRight = 0;
  qreal bottomRight = 0;
  qreal bottomLeft = 0;

  static constexpr CornerRadii all(qreal r) { return {r, r, r, r}; }
  bool isUniform() const { return topLeft == topRight && topRight == bottomRight && bottomRight == bottomLeft; }
  friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

// The corner radii of the system; each getter gives the same radius on all four corners.
struct AppRadius {
  static constexpr qreal sm = 8;
  static constexpr qreal md = 12;
  static constexpr qreal lg = 14;
  static constexpr qreal pill = 20;
  static constexpr qreal xl = 24;
  static constexpr qreal full = 999;

  static constexpr CornerRadii smBR() { return CornerRadii::all(sm); }
  static constexpr CornerRadii mdBR() { return CornerRadii::all(md); }
  static constexpr CornerRadii lgBR() { return CornerRadii::all(lg); }
  static constexpr CornerRadii pillBR() { return CornerRadii::all(pill); }
  static constexpr CornerRadii xlBR() { return CornerRadii::all(xl); }
  static constexpr CornerRadii fullBR() { return CornerRadii::all(full); }
};

// One box shadow: colour (with its alpha), offset, blur radius and spread.
struct BoxShadow {
  QColor color;
  QPointF offset;
  qreal blurRadius = 0;
  qreal spreadRadius = 0;
  friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

struct AppShadows {
  // Black at 6 % (light) or 35 % (dark), 8 down, blur 24, no spread.
  static QList<BoxShadow> soft(Brightness brightness);
};

// A colour written #AARRGGBB.
inline QColor colorArgb(quint32 value) { return QColor::fromRgba(value); }

}  // namespace morvia
