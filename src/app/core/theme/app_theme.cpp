/*
 * Finds the theme in force for a widget, turns themes into palettes and installs them on the
 * application or on a subtree. The application's mode and the desktop's palette live in
 * function-local statics, a subtree's mode in dynamic properties on its top widget, and
 * AppTheme::of reads them back. Both apply functions record the mode before they set the palette,
 * so a widget that reacts to the palette change already finds the new theme. ThemeSwitchFollower
 * builds on this: it waits for such a change, asks AppTheme::of again and redraws if the
 * brightness differs.
 */
#include "core/theme/app_theme.h"

#include "core/theme/indicator_style.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <optional>

namespace morvia {

namespace {

// Empty until the first applyAppTheme, which is how desktopPalette knows that the application's
// palette is still the desktop's own.
std::optional<QPalette>& savedDesktopPalette() {
  static std::optional<QPalette> palette;
  return palette;
}

// The mode last applied to the whole application.
std::optional<Brightness>& appliedBrightness() {
  static std::optional<Brightness> brightness;
  return brightness;
}

constexpr const char* kSubtreeBrightness = "morviaBrightness";
constexpr const char* kSubtreeDialogPage = "morviaDialogPage";

QColor faded(QColor c, double a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}

}  // namespace

AppTheme AppTheme::light() {
  AppTheme t;
  t.brightness = Brightness::light;
  t.colors = ColorScheme::light();
  t.pillSegmented = PillSegmentedTheme::light();
  return t;
}

AppTheme AppTheme::dark() {
  AppTheme t;
  t.brightness = Brightness::dark;
  t.colors = ColorScheme::dark();
  t.pillSegmented = PillSegmentedTheme::dark();
  return t;
}

Brightness AppTheme::brightnessOf(const QPalette& palette) {
  // Lightness runs from 0 to 255, so 128 splits it in the middle: a window of #F3F2F2 is about 242
  // and counts as light, #211E1D is about 31 and counts as dark.
  return palette.color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
}

// The search starts at the widget itself, so the nearest marked ancestor wins over those further
// out. A null context skips the loop and gets the application's theme.
AppTheme AppTheme::of(const QWidget* context) {
  // A subtree themed with applyThemeTo wins; otherwise the application's theme.
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    const QVariant b = w->property(kSubtreeBrightness);
    if (b.isValid()) {
      // The cast picks the Brightness overload. The result is a copy, so setting isDialogPage does
      // not touch the shared constant.
      AppTheme theme = of(static_cast<Brightness>(b.toInt()));
      theme.isDialogPage = w->property(kSubtreeDialogPage).toBool();
      return theme;
    }
  }
  return of(appliedBrightness().value_or(brightnessOf(QGuiApplication::palette())));
}

AppTheme AppTheme::dialogPage(const QWidget* context) {
  AppTheme theme = of(context);
  theme.isDialogPage = true;
  return theme;
}

QColor AppTheme::focusRing() const { return isDark() ? QColor(0xF3, 0xF2, 0xF2) : QColor(0x20, 0x1E, 0x1D); }
QColor AppTheme::dialogBackground() const { return isDark() ? QColor(0x21, 0x1E, 0x1D) : QColor(0xF3, 0xF2, 0xF2); }
QColor AppTheme::textFieldFill() const { return isDark() ? QColor(0x12, 0x10, 0x10) : QColor(Qt::white); }
QColor AppTheme::textFieldBorder() const { return isDark() ? QColor(0x4A, 0x44, 0x43) : QColor(0xC9, 0xC5, 0xC4); }
QColor AppTheme::textFieldDisabledBorder() const { return isDark() ? QColor(0x26, 0x23, 0x22) : QColor(0xEF, 0xED, 0xED); }
QColor AppTheme::dividerColor() const { return isDark() ? QColor(0x3B, 0x35, 0x34) : QColor(0xDF, 0xDC, 0xDC); }
QColor AppTheme::snackBarBackground() const { return isDark() ? QColor(0x3B, 0x35, 0x34) : QColor(0x20, 0x1E, 0x1D); }
QColor AppTheme::snackBarText() const { return isDark() ? QColor(0xF3, 0xF2, 0xF2) : QColor(Qt::white); }
QColor AppTheme::unselectedTabLabel() const {
  if (isDialogPage) return colors.onSurfaceVariant;
  return isDark() ? QColor(0xA3, 0x9C, 0x9B) : QColor(0x6F, 0x69, 0x68);
}

// The three colour groups differ only in their text roles, which drop to 38 % opacity when
// disabled. Window is the one role that depends on isDialogPage.
QPalette AppTheme::palette() const {
  const ColorScheme& c = colors;
  QPalette p;
  const QColor window = isDialogPage ? dialogBackground() : c.scaffoldBackground;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    const QColor text = disabled ? faded(c.onSurface, 0.38) : c.onSurface;
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::WindowText, text);
    p.setColor(group, QPalette::Base, c.surface);
    p.setColor(group, QPalette::AlternateBase, c.outlineVariant);
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::Button, c.surface);
    p.setColor(group, QPalette::ButtonText, text);
    p.setColor(group, QPalette::BrightText, Qt::white);
    p.setColor(group, QPalette::Highlight, c.primary);
    p.setColor(group, QPalette::HighlightedText, c.onPrimary);
    p.setColor(group, QPalette::PlaceholderText, c.onSurfaceVariant);
    p.setColor(group, QPalette::ToolTipBase, c.onSurface);
    p.setColor(group, QPalette::ToolTipText, c.surface);
    p.setColor(group, QPalette::Link, c.primary);
    p.setColor(group, QPalette::LinkVisited, c.primary);
    p.setColor(group, QPalette::Light, c.surface);
    p.setColor(group, QPalette::Midlight, c.outlineVariant);
    p.setColor(group, QPalette::Mid, c.outline);
    // IndicatorOutlineStyle reads this role for the edge of check boxes and radio buttons, so a
    // change here changes them too.
    p.setColor(group, QPalette::Dark, c.onSurfaceVariant);
    p.setColor(group, QPalette::Shadow, Qt::black);
  }
  return p;
}

QPalette desktopPalette() {
  const auto& saved = savedDesktopPalette();
  return saved ? *saved : QGuiApplication::palette();
}

void applyAppTheme(const AppTheme& theme) {
  auto& saved = savedDesktopPalette();
  // Only the first call may save: from the second on, the application's palette is the one set
  // below.
  if (!saved) saved = QGuiApplication::palette();
  loadAppFonts();
  appliedBrightness() = theme.brightness;
  QFont font(QString::fromLatin1(kAppFontFamily));
  font.setPixelSize(14);
  QApplication::setFont(font);
  // Has to come before the style sheet is set. The proxy style looks up the desktop style by name,
  // and under a style sheet it would find no name and fall back to Fusion.
  installIndicatorOutlineStyle();
  QApplication::setPalette(theme.palette());
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setStyleSheet(theme.styleSheet());
}

void applyThemeTo(QWidget* widget, const AppTheme& theme) {
  loadAppFonts();
  widget->setProperty(kSubtreeBrightness, static_cast<int>(theme.brightness));
  widget->setProperty(kSubtreeDialogPage, theme.isDialogPage);
  widget->setPalette(theme.palette());
  // The dialog rules come last because, between rules of equal specificity, the later one wins.
  widget->setStyleSheet(theme.isDialogPage ? theme.styleSheet() + theme.dialogPageStyleSheet() : theme.styleSheet());
}

namespace {
// Watches one widget for palette and parent changes and calls redraw when the brightness it sees
// has changed. It is a child of that widget, so widget_ stays valid for as long as the follower
// lives.
class ThemeSwitchFollower : public QObject {
 public:
  // The current brightness counts as already drawn and redraw is not called here, so the caller
  // does the first painting itself.
  ThemeSwitchFollower(QWidget* widget, std::function<void()> redraw)
      : QObject(widget), widget_(widget), redraw_(std::move(redraw)), drawnFor_(AppTheme::of(widget).brightness) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto type = event->type();
    // A new parent counts as well, since it can put the widget under a subtree with another theme.
    // While pending_ is set, further events add no second call.
    if (watched == widget_ && !pending_ &&
        (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange || type == QEvent::ParentChange)) {
      pending_ = true;
      // Queued, so the check runs after the whole burst of changes. With this as context, the call
      // is dropped if the follower is destroyed first.
      QMetaObject::invokeMethod(
          this,
          [this] {
            // Cleared before redraw so that palette changes made by redraw can queue a check
            // again; that check finds drawnFor_ already updated and stops. Going from light to
            // dark and back within one burst redraws nothing.
            pending_ = false;
            const Brightness now = AppTheme::of(widget_).brightness;
            if (now == drawnFor_) return;
            drawnFor_ = now;
            redraw_();
          },
          Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* widget_;
  std::function<void()> redraw_;
  Brightness drawnFor_;
  bool pending_ = false;
};
}  // namespace

// Does nothing for a null widget. Each call adds another follower, so callers that may repeat need
// a guard like the one in applyTextStyle.
void redrawOnThemeChange(QWidget* widget, std::function<void()> redraw) {
  if (widget) new ThemeSwitchFollower(widget, std::move(redraw));
}

void setThemedTextColor(QLabel* label, std::function<QColor(const AppTheme&)> color,
                        std::function<QColor(const AppTheme&)> background, const QString& extraCss) {
  // Everything is captured by value because the follower keeps a copy of paint long after this
  // call has returned.
  auto paint = [label, color = std::move(color), background = std::move(background), extraCss] {
    const AppTheme theme = AppTheme::of(label);
    const QString fill = background ? background(theme).name(QColor::HexArgb) : QStringLiteral("transparent");
    // Replaces the label's whole style sheet, so further rules belong in extraCss. An opaque
    // #6F6968 without a background gives "color: #ff6f6968; background: transparent; ".
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; %3")
                             .arg(color(theme).name(QColor::HexArgb), fill, extraCss));
  };
  paint();
  redrawOnThemeChange(label, paint);
}

}  // namespace morvia
