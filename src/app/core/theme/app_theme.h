#pragma once
// The light and dark themes: the colour scheme, the pill control's look, and from
// them one QPalette and one style sheet per mode.
//
// Widgets take their look from the style sheet through object names and dynamic
// properties, so that a page never writes colours itself:
//   QPushButton  variant = "filled" | "outlined" | "text"; brand = true (the brand-green
//                filled button of the dark mode); iconOnly = true (a round filled icon
//                button, 44 square); chip = true (a filter chip, checkable);
//                segmented = true; fab = true (extended floating button)
//   QLineEdit    dense = true; error = true
//   QLabel       muted = true (secondary text); role = "error" | "pageTitle" | "headerTitle"
//   QFrame       card = true; divider = true
//   objectName   AppScaffold, AppBar, AppBarTitle, AppDialogFrame, AppBottomSheetFrame,
//                AppSideDrawerFrame, AppSnackBar, AppSnackBarText, AppSnackBarAction
// Custom-painted widgets read the tokens with AppTheme::of(widget).
#include "core/theme/app_colors.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_tokens.h"
#include "core/theme/pill_segmented_theme.h"

#include <QtGui/QPalette>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

namespace morvia {

struct AppTheme {
  Brightness brightness = Brightness::light;
  ColorScheme colors;
  // The only theme extension. Absent means "use the dark values" to the control.
  std::optional<PillSegmentedTheme> pillSegmented;
  // Pages shown inside dialogs take the dialog's background and a smaller title.
  bool isDialogPage = false;

  static AppTheme light();
  static AppTheme dark();
  // Both themes are made once: they are constants, and pages read them for every row.
  static AppTheme of(Brightness b) {
    static const AppTheme kLight = light();
    static const AppTheme kDark = dark();
    return b == Brightness::dark ? kDark : kLight;
  }

  // The theme in force for a widget: the one given to its subtree with applyThemeTo,
  // else the one applied to the application (before any, the palette's lightness).
  static AppTheme of(const QWidget* context);
  static Brightness brightnessOf(const QPalette& palette);

  // A copy of the context's theme for pages shown inside dialogs.
  static AppTheme dialogPage(const QWidget* context);

  bool isDark() const { return brightness == Brightness::dark; }

  // Component colours that the style sheet and the custom painters share.
  QColor dialogBackground() const;   // dialogs and bottom sheets
  QColor focusRing() const;          // the ring round a control that holds the keyboard
  QColor textFieldFill() const;
  QColor textFieldBorder() const;
  QColor textFieldDisabledBorder() const;
  QColor focusedBorder() const { return QColor(0x0E, 0x7A, 0x57); }
  QColor dividerColor() const;
  QColor snackBarBackground() const;
  QColor snackBarText() const;
  QColor snackBarAction() const { return QColor(0x7F, 0xD0, 0xAD); }
  QColor unselectedTabLabel() const;
  QColor shadowColor() const { return QColor::fromRgba(0x14000000); }

  QPalette palette() const;
  // The whole style sheet of the mode (for the application object).
  QString styleSheet() const;
  // Only what a dialog page changes; set it on the page on top of the application's.
  QString dialogPageStyleSheet() const;
};

// Sets the theme's palette and style sheet on the application and remembers the
// desktop's own palette from before the first call (see desktopPalette).
void applyAppTheme(const AppTheme& theme);
// Gives a subtree the theme's palette and style sheet (dialog pages, previews).
void applyThemeTo(QWidget* widget, const AppTheme& theme);
// The application's palette as it was before any theme was applied: what the desktop
// gave us, read when the desktop's colour scheme is unknown.
QPalette desktopPalette();

// The one way a widget that takes colours from the theme when it is built (a style
// sheet with a colour, a painted icon) follows a theme switch without being built again:
// `redraw` runs from the event loop once a switch has reached `widget` and changed the
// brightness it sees (a burst of palette changes gives one call; a widget restyling
// itself in `redraw` does not call it again). It stops with the widget.
void redrawOnThemeChange(QWidget* widget, std::function<void()> redraw);

// A label's text colour (and background, transparent when none is given) taken from the
// theme now and after every switch; `extraCss` is added to the rule (padding, radius).
void setThemedTextColor(QLabel* label, std::function<QColor(const AppTheme&)> color,
                        std::function<QColor(const AppTheme&)> background = {}, const QString& extraCss = {});

}  // namespace morvia
