/*
 * Registers the bundled fonts, builds the named text styles and puts them on widgets. The
 * AppTextStyles functions return plain TextStyle values, the with* copies adjust them, and
 * applyTextStyle turns the result into a font and a text colour. The QFont made on the way carries
 * neither the colour nor lineHeight, so code that needs the line height has to take it from the
 * style. The muted grey takes a path of its own: it is replaced by the theme's muted colour and
 * repainted through redrawOnThemeChange.
 */
#include "core/theme/app_text_styles.h"

#include "core/theme/app_theme.h"

#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

namespace morvia {

bool loadAppFonts() {
  // The lambda runs on the first call only and its result is kept, so a failed load is not tried
  // again. The font database needs the application object, which must exist by then.
  static const bool loaded = [] {
    bool ok = true;
    for (const char* file : {"DMSans", "DMSansTabular"}) {
      for (const char* weight : {"Regular", "Medium", "SemiBold", "Bold"}) {
        const QString path = QStringLiteral(":/fonts/%1-%2.ttf").arg(QLatin1String(file), QLatin1String(weight));
        // A negative id means the file was not registered. The loop goes on, so one missing weight
        // does not cost the others.
        if (QFontDatabase::addApplicationFont(path) < 0) {
          qWarning("No se pudo cargar la fuente %s", qPrintable(path));
          ok = false;
        }
      }
    }
    // Glyphs that DM Sans lacks (the greeting's waving hand) come from the colour emoji
    // font when the system has it.
    const QString emoji = QStringLiteral("Noto Color Emoji");
    if (QFontDatabase::families().contains(emoji)) {
      for (const char* family : {"DM Sans", "DM Sans Tabular"}) {
        if (!QFont::substitutes(QLatin1String(family)).contains(emoji))
          QFont::insertSubstitution(QLatin1String(family), emoji);
      }
    }
    return ok;
  }();
  return loaded;
}

TextStyle TextStyle::tabular() const {
  TextStyle copy = *this;
  copy.tabularFigures = true;
  return copy;
}

TextStyle TextStyle::withColor(const QColor& c) const {
  TextStyle copy = *this;
  copy.color = c;
  return copy;
}

TextStyle TextStyle::withSize(int size) const {
  TextStyle copy = *this;
  copy.pixelSize = size;
  return copy;
}

TextStyle TextStyle::withWeight(int w) const {
  TextStyle copy = *this;
  copy.weight = w;
  return copy;
}

QFont TextStyle::font() const {
  QFont f(QString::fromLatin1(tabularFigures ? kAppTabularFontFamily : kAppFontFamily));
  f.setPixelSize(pixelSize);
  // Qt 6 weights use the same scale as the styles, so 600 is QFont::DemiBold without conversion.
  f.setWeight(static_cast<QFont::Weight>(weight));
  if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

namespace {
TextStyle make(int size, int weight, double spacing = 0, double height = 0, std::optional<QColor> color = std::nullopt,
               bool tabular = false) {
  return TextStyle{size, weight, spacing, height, color, tabular};
}
// Serves as a mark as well as a colour: applyTextStyle compares with it, so any style given this
// exact grey follows the theme.
const QColor kMuted(0x6F, 0x69, 0x68);
}  // namespace

TextStyle AppTextStyles::pageTitle() { return make(22, 800, 0, 1.1); }
TextStyle AppTextStyles::headerTitle() { return make(16, 600); }
TextStyle AppTextStyles::sectionLabel() { return make(11, 600, 0.66, 0, kMuted); }
TextStyle AppTextStyles::button() { return make(16, 700); }
TextStyle AppTextStyles::price() { return make(15, 700, 0, 0, std::nullopt, true); }
TextStyle AppTextStyles::productName() { return make(14, 600); }
TextStyle AppTextStyles::productSub() { return make(12, 400); }
TextStyle AppTextStyles::productBrand() { return make(14, 300, 0, 0, kMuted); }
TextStyle AppTextStyles::productTileName() { return make(16, 600, 0, 1.2); }
TextStyle AppTextStyles::productTilePrice() { return make(14, 500, 0, 0, std::nullopt, true); }
TextStyle AppTextStyles::totalDisplay() { return make(40, 800, 0, 0, std::nullopt, true); }
TextStyle AppTextStyles::labelSmall() { return make(11, 500, 0.5); }
TextStyle AppTextStyles::bodyMedium() { return make(14, 400, 0.25); }

namespace {
void setTextColour(QWidget* widget, const QColor& colour) {
  QPalette p = widget->palette();
  p.setColor(QPalette::WindowText, colour);
  p.setColor(QPalette::Text, colour);
  widget->setPalette(p);
}
}  // namespace

void applyTextStyle(QWidget* widget, const TextStyle& style) {
  widget->setFont(style.font());
  if (!style.color) return;
  // Written before the branch so that a follower from an earlier call sees it too: after a change
  // from muted to a fixed colour, its paint finds false and leaves the fixed colour alone.
  widget->setProperty("mutedText", *style.color == kMuted);
  if (*style.color != kMuted) {
    setTextColour(widget, *style.color);
    return;
  }
  // The muted grey of the styles is the light theme's; on a dark surface it reads at
  // 3.5:1. Muted text takes the theme's own muted colour, now and after every switch.
  auto paint = [widget] {
    if (widget->property("mutedText").toBool()) setTextColour(widget, AppTheme::of(widget).colors.onSurfaceVariant);
  };
  paint();
  // Followers add up, so the property limits this function to one for each widget, however often
  // it is restyled.
  if (!widget->property("followsMutedText").toBool()) {
    widget->setProperty("followsMutedText", true);
    redrawOnThemeChange(widget, paint);
  }
}

}  // namespace morvia
