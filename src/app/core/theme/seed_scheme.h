#pragma once
// Tonal colours derived from a seed colour, for the roles that the design leaves to
// the seed (secondary and tertiary and their containers). A tone is the CIE L*
// lightness (0 black .. 100 white) at the seed's hue, with the chroma lowered until
// the colour fits in sRGB.
#include <QtGui/QColor>

namespace morvia {

struct LchColor {
  double lightness = 0;  // L*, 0..100
  double chroma = 0;
  double hueDegrees = 0;  // 0..360
};

LchColor toLch(const QColor& color);
// The sRGB colour nearest to (tone, chroma, hue), reducing chroma until it is in gamut.
QColor fromLch(double tone, double chroma, double hueDegrees);

}  // namespace morvia
