/*
 * Converts colours between 8-bit sRGB and CIE lightness, chroma and hue, passing through linear
 * RGB, XYZ and Lab in both directions. toLch ends by turning the a and b axes into an angle and a
 * length; fromLch undoes that and then lowers the chroma until the result fits. The two directions
 * share one white point, and their curves and matrices are inverses, so a change to one side needs
 * the matching change on the other.
 */
#include "core/theme/seed_scheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morvia {

namespace {

// The D65 white on the scale where Y is 100, the white that the sRGB matrices below assume.
constexpr double kWhiteX = 95.047;
constexpr double kWhiteY = 100.0;
constexpr double kWhiteZ = 108.883;

double linearize(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
double delinearize(double linear) {
  return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}
double labF(double t) {
  constexpr double e = 216.0 / 24389.0;
  constexpr double k = 24389.0 / 27.0;
  return t > e ? std::cbrt(t) : (k * t + 16) / 116;
}
double labFInverse(double ft) {
  constexpr double e = 216.0 / 24389.0;
  constexpr double k = 24389.0 / 27.0;
  const double cube = ft * ft * ft;
  // The threshold e belongs to the uncurved value, so it is compared with the cube and not with ft
  // itself.
  return cube > e ? cube : (116 * ft - 16) / k;
}

// Linear sRGB (0..1 each) of a Lab colour; may lie outside 0..1 when out of gamut.
void labToLinearRgb(double l, double a, double b, double rgb[3]) {
  const double fy = (l + 16) / 116;
  const double fx = fy + a / 500;
  const double fz = fy - b / 200;
  const double x = labFInverse(fx) * kWhiteX / 100;
  const double y = labFInverse(fy) * kWhiteY / 100;
  const double z = labFInverse(fz) * kWhiteZ / 100;
  rgb[0] = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
  rgb[1] = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
  rgb[2] = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
}

}  // namespace

LchColor toLch(const QColor& color) {
  const double r = linearize(color.redF());
  const double g = linearize(color.greenF());
  const double b = linearize(color.blueF());
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) * 100;
  const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) * 100;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) * 100;
  const double fx = labF(x / kWhiteX);
  const double fy = labF(y / kWhiteY);
  const double fz = labF(z / kWhiteZ);
  const double l = 116 * fy - 16;
  const double a = 500 * (fx - fy);
  const double bb = 200 * (fy - fz);
  double hue = std::atan2(bb, a) * 180 / std::numbers::pi;
  // atan2 gives -180 to 180, so an angle of -90 becomes 270.
  if (hue < 0) hue += 360;
  return {l, std::hypot(a, bb), hue};
}

QColor fromLch(double tone, double chroma, double hueDegrees) {
  const double rad = hueDegrees * std::numbers::pi / 180;
  double rgb[3] = {0, 0, 0};
  // A negative chroma counts as 0. A chroma of 2 tries 2, 1.5, 1, 0.5 and 0, and rgb keeps the
  // values of the last try.
  for (double c = std::max(0.0, chroma); c >= 0; c -= 0.5) {
    labToLinearRgb(tone, c * std::cos(rad), c * std::sin(rad), rgb);
    // The small slack lets colours on the edge of the gamut pass, such as white, whose channels
    // can round to slightly above 1.
    const bool inGamut = std::all_of(std::begin(rgb), std::end(rgb), [](double v) { return v >= -1e-6 && v <= 1 + 1e-6; });
    if (inGamut) break;
  }
  auto channel = [](double linear) {
    return static_cast<int>(std::lround(std::clamp(delinearize(std::clamp(linear, 0.0, 1.0)), 0.0, 1.0) * 255));
  };
  return QColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

}  // namespace morvia
