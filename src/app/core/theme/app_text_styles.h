#pragma once
// Text styles of the system, all in DM Sans. Sizes are logical pixels.
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

class QWidget;

namespace morvia {

// The bundled families. Qt 6.4 cannot switch the "tnum" feature on, and DM Sans has
// no tabular figures anyway, so tabular text uses a bundled copy of DM Sans whose ten
// digits share one advance (assets/fonts/make_tabular_fonts.py).
inline constexpr const char* kAppFontFamily = "DM Sans";
inline constexpr const char* kAppTabularFontFamily = "DM Sans Tabular";

// Registers the bundled DM Sans and DM Sans Tabular weights with the font database
// (once per process). Returns false when a file could not be loaded.
bool loadAppFonts();

struct TextStyle {
  int pixelSize = 14;
  int weight = 400;  // 100..900
  double letterSpacing = 0;  // logical pixels
  double lineHeight = 0;  // multiple of the size; 0 leaves the font's own
  std::optional<QColor> color;
  bool tabularFigures = false;

  // A copy with tabular figures switched on; every other property stays.
  TextStyle tabular() const;
  TextStyle withColor(const QColor& c) const;
  TextStyle withSize(int size) const;
  TextStyle withWeight(int w) const;

  QFont font() const;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Every member builds a new style on each call; adjust with the with* copies.
struct AppTextStyles {
  static TextStyle pageTitle();        // 22, 800, line height 1.1
  static TextStyle headerTitle();      // 16, 600
  static TextStyle sectionLabel();     // 11, 600, letter spacing 0.66, #6F6968
  static TextStyle button();           // 16, 700
  static TextStyle price();            // 15, 700, tabular
  static TextStyle productName();      // 14, 600
  static TextStyle productSub();       // 12, 400
  static TextStyle productBrand();     // 14, 300, #6F6968
  static TextStyle productTileName();  // 16, 600, line height 1.2
  static TextStyle productTilePrice(); // 14, 500, tabular
  static TextStyle totalDisplay();     // 40, 800, tabular
  // The small label style of the default text theme (12, 500), used by the hint notes.
  static TextStyle labelSmall();
  static TextStyle bodyMedium();       // 14, 400
};

// Gives a widget the style's font and, when the style has one, its text colour.
void applyTextStyle(QWidget* widget, const TextStyle& style);

}  // namespace morvia
