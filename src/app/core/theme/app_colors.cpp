/*
 * Supplies the colours of the light and dark schemes, the status tones, the card tints and the
 * soft shadow. A scheme sets its fixed roles by hand, derives its overlays from its own primary,
 * then lets fillSeedRoles compute secondary and tertiary from the brand green and pick the error
 * colours. The card tints start from a key instead: its hash chooses one of eight, so a key gets
 * the same place in the list in both modes.
 */
#include "core/theme/app_colors.h"

#include "core/theme/seed_scheme.h"

#include <cmath>

namespace morvia {

namespace {

// fromRgb ignores the top byte and gives an opaque colour, so the literals can be plain 0xRRGGBB.
QColor rgb(quint32 value) { return QColor::fromRgb(value); }

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// Secondary and tertiary roles from the brand green's tonal palettes: the secondary at
// the seed's hue with low chroma, the tertiary 60 degrees on.
void fillSeedRoles(ColorScheme& s) {
  const LchColor seed = toLch(AppColors::brandGreen());
  const double secondaryHue = seed.hueDegrees;
  // The hue is an angle, so it wraps: 320 + 60 = 380 becomes 20.
  const double tertiaryHue = std::fmod(seed.hueDegrees + 60, 360);
  // The scheme's brightness must be set before this call, as it picks the tones and the error
  // colours.
  const bool dark = s.brightness == Brightness::dark;
  // Lightness runs from 0 to 100, and a colour stays at least 60 steps from the one drawn on it:
  // 40 under 100 in light, 80 under 20 in dark.
  const double role = dark ? 80 : 40, onRole = dark ? 20 : 100, container = dark ? 30 : 90, onContainer = dark ? 90 : 10;
  s.secondary = fromLch(role, 16, secondaryHue);
  s.onSecondary = fromLch(onRole, 16, secondaryHue);
  s.secondaryContainer = fromLch(container, 16, secondaryHue);
  s.onSecondaryContainer = fromLch(onContainer, 16, secondaryHue);
  s.tertiary = fromLch(role, 24, tertiaryHue);
  s.onTertiary = fromLch(onRole, 24, tertiaryHue);
  s.tertiaryContainer = fromLch(container, 24, tertiaryHue);
  s.onTertiaryContainer = fromLch(onContainer, 24, tertiaryHue);
  // The error palette is the same for every seed.
  if (dark) {
    s.error = rgb(0xFFB4AB);
    s.onError = rgb(0x690005);
    s.errorContainer = rgb(0x93000A);
    s.onErrorContainer = rgb(0xFFDAD6);
  } else {
    s.error = rgb(0xBA1A1A);
    s.onError = rgb(0xFFFFFF);
    s.errorContainer = rgb(0xFFDAD6);
    s.onErrorContainer = rgb(0x410002);
  }
}

}  // namespace

ColorScheme ColorScheme::light() {
  ColorScheme s;
  s.brightness = Brightness::light;
  s.brand = AppColors::brandGreen();
  s.primary = rgb(0x0E7A57);
  s.onPrimary = rgb(0xFFFFFF);
  s.primaryContainer = rgb(0xDCEFE5);
  s.onPrimaryContainer = rgb(0x0C7352);  // 4.9:1 on its container; the primary reads 4.45:1
  s.surface = rgb(0xFFFFFF);
  s.onSurface = rgb(0x201E1D);
  s.onSurfaceVariant = rgb(0x6F6968);
  s.outline = rgb(0xDFDCDC);
  s.outlineVariant = rgb(0xEFEDED);
  s.scaffoldBackground = rgb(0xF3F2F2);
  // Taken from the primary set above, so that assignment has to come first.
  s.hoverOverlay = withAlpha(s.primary, 0.06);
  s.focusOverlay = withAlpha(s.primary, 0.10);
  s.accent = rgb(0x0E7A57);
  fillSeedRoles(s);
  return s;
}

ColorScheme ColorScheme::dark() {
  ColorScheme s;
  s.brightness = Brightness::dark;
  s.brand = AppColors::brandGreen();
  s.primary = rgb(0x4CC09A);
  s.onPrimary = rgb(0x0C2B20);
  s.primaryContainer = rgb(0x0C2B20);
  s.onPrimaryContainer = rgb(0x7FD0AD);
  s.surface = rgb(0x211E1D);
  s.onSurface = rgb(0xF3F2F2);
  s.onSurfaceVariant = rgb(0xA39C9B);
  s.outline = rgb(0x3B3534);
  s.outlineVariant = rgb(0x262322);
  s.scaffoldBackground = rgb(0x121010);
  s.hoverOverlay = withAlpha(s.primary, 0.08);
  s.focusOverlay = withAlpha(s.primary, 0.14);
  s.accent = rgb(0x7FD0AD);
  fillSeedRoles(s);
  return s;
}

ToneColors AppColors::good(Brightness brightness) {
  return brightness == Brightness::dark ? ToneColors{rgb(0x5FC79E), rgb(0x0C2B20)} : ToneColors{rgb(0x0C7352), rgb(0xDCEFE5)};
}

ToneColors AppColors::warning(Brightness brightness) {
  return brightness == Brightness::dark ? ToneColors{rgb(0xE0A33A), rgb(0x3A2A0C)} : ToneColors{rgb(0xB45309), rgb(0xF8E7D0)};
}

const std::array<QColor, 8>& AppColors::posTints(Brightness brightness) {
  // The order is part of the result: moving an entry gives other tints to existing keys. The
  // static arrays are built once, so the returned reference stays valid.
  static const std::array<QColor, 8> light{rgb(0xEBDFD3), rgb(0xDDE7EE), rgb(0xF3E6CF), rgb(0xF0E1E1),
                                           rgb(0xE1EADB), rgb(0xF7E8C3), rgb(0xE6E0EE), rgb(0xDAECEA)};
  static const std::array<QColor, 8> dark{rgb(0x332C26), rgb(0x1F2B35), rgb(0x352E20), rgb(0x352728),
                                          rgb(0x242E21), rgb(0x3A3120), rgb(0x2C2735), rgb(0x1F3231)};
  return brightness == Brightness::dark ? dark : light;
}

quint32 AppColors::hash31(const QString& text) {
  quint32 hash = 0;
  // The product may wrap at 32 bits, which does not alter the low 31 bits that the mask keeps. The
  // text "ab" gives 97 * 31 + 98 = 3105, and 3105 % 8 = 1 picks the second tint.
  for (const QChar unit : text) hash = (hash * 31u + unit.unicode()) & 0x7FFFFFFFu;
  return hash;
}

QColor AppColors::posTintFor(Brightness brightness, const QString& key) {
  return posTints(brightness)[hash31(key) % 8];
}

QList<BoxShadow> AppShadows::soft(Brightness brightness) {
  QColor color(0, 0, 0);
  color.setAlphaF(brightness == Brightness::dark ? 0.35f : 0.06f);
  return {BoxShadow{color, QPointF(0, 8), 24, 0}};
}

}  // namespace morvia
