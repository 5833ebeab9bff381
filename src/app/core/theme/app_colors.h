#pragma once
// Colour roles of the light and dark schemes, built from one brand green and a warm
// grey scale. The roles the design names are fixed; secondary, tertiary and error
// come from tonal palettes of the brand green (see seed_scheme.h).
#include "core/theme/app_tokens.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>

namespace morvia {

struct ColorScheme {
  Brightness brightness = Brightness::light;
  QColor brand;  // stays green in both modes
  QColor primary;
  QColor onPrimary;
  QColor primaryContainer;
  QColor onPrimaryContainer;
  QColor secondary;
  QColor onSecondary;
  QColor secondaryContainer;
  QColor onSecondaryContainer;
  QColor tertiary;
  QColor onTertiary;
  QColor tertiaryContainer;
  QColor onTertiaryContainer;
  QColor error;
  QColor onError;
  QColor errorContainer;
  QColor onErrorContainer;
  QColor surface;
  QColor onSurface;
  QColor onSurfaceVariant;  // secondary (muted) text
  QColor outline;
  QColor outlineVariant;
  QColor scaffoldBackground;
  QColor hoverOverlay;
  QColor focusOverlay;
  QColor accent;  // tab indicator and label, chip secondary label

  static ColorScheme light();
  static ColorScheme dark();
  static ColorScheme of(Brightness brightness) { return brightness == Brightness::dark ? dark() : light(); }
};

// A foreground colour on its background.
struct ToneColors {
  QColor foreground;
  QColor background;
};

struct AppColors {
  static QColor brandGreen() { return QColor(0x0E, 0x7A, 0x57); }

  // Status tones of the screens.
  static ToneColors good(Brightness brightness);
  static ToneColors warning(Brightness brightness);

  // The eight point-of-sale card tints of a brightness, in order.
  static const std::array<QColor, 8>& posTints(Brightness brightness);
  // A stable tint for a key: the 31-bit hash of its UTF-16 units, modulo 8. A null key
  // counts as empty and gets the first tint.
  static QColor posTintFor(Brightness brightness, const QString& key);
  // The 31-bit string hash shared by the tints and the product hue:
  // h = (h * 31 + unit) & 0x7FFFFFFF for every UTF-16 unit.
  static quint32 hash31(const QString& text);
};

}  // namespace morvia
