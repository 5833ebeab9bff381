// The style sheets generated from the theme's tokens.
#include "core/theme/app_theme.h"

#include <QtCore/QStringList>

namespace morvia {

namespace {

// Opaque colours become #rrggbb, others rgba() with the alpha as a whole number out of 255, both
// forms that Qt style sheets read. The light scheme's onSurface at full strength is #201e1d; at an
// opacity of 0.38 it comes out as rgba(32, 30, 29, 97).
QString css(const QColor& c) {
  if (c.alpha() == 255) return c.name(QColor::HexRgb);
  // Each arg() fills the lowest-numbered marker still left, so the calls must stay in the order
  // red, green, blue, alpha.
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Sets the opacity anew instead of multiplying it, so a colour that was already translucent loses
// its former alpha. The value must lie between 0 and 1. The colour comes in as a copy, which
// leaves the scheme's own entry unchanged. Unlike blend(), the result still lets through whatever
// lies behind it, so one token for disabled text or a scroll handle serves on the page, a card and
// a dialog alike.
QColor alpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(a));
  return c;
}

// A state layer of `over` at `opacity` drawn on `base`, as one opaque colour.
QColor blend(const QColor& base, const QColor& over, double opacity) {
  // Moves each channel from the base towards the other colour by the share given in opacity.
  // Adding 0.5 before the cast, which cuts off decimals, rounds to the nearest whole number; this
  // holds because an opacity from 0 to 1 keeps the result between the two channels and so never
  // negative. The light primary (14, 122, 87) under white at 0.08 gives 33.28, 132.64 and 100.44,
  // stored as (33, 133, 100).
  auto mix = [opacity](int b, int o) { return static_cast<int>(b + (o - b) * opacity + 0.5); };
  // Only red, green and blue are read, so an alpha on either input is dropped and css() writes the
  // result in its short hex form.
  return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()), mix(base.blue(), over.blue()));
}

// Replaces every "@name@" of the template with its value.
QString fill(QString text, const QList<std::pair<const char*, QString>>& values) {
  // An entry gets one pass over the whole text, so a placeholder used in many rules is replaced in
  // all of them. The @ on both sides keeps names apart: @primary@ does not match inside
  // @primaryHover@, and the order of the entries therefore does not matter. That also rests on the
  // values, which are colours or a mode name and contain no @ that a later pass could take for a
  // placeholder. In dark mode expand_more_@mode@.svg becomes expand_more_dark.svg.
  for (const auto& [name, value] : values) text.replace(QLatin1Char('@') + QLatin1String(name) + QLatin1Char('@'), value);
  return text;
}

// Among rules of equal weight the later one wins, so moving a block can change a state's look. The
// destructive fill weighs as much as the filled :disabled rule above it and would cover it, hence
// its own :disabled rule. Border and side padding keep one sum: an outlined button has 1 + 23 = 24
// px a side, checked or focused 2 + 22 = 24, so its label does not shift sideways. The literal
// #0E7A57 has to follow AppColors::brandGreen(). A closing bracket directly followed by a double
// quote would end the raw string.
constexpr const char* kSheet = R"(
QMainWindow, QWidget#AppScaffold { background-color: @scaffold@; }
QWidget#AppBar { background-color: @scaffold@; }
QLabel#AppBarTitle, QLabel[role="pageTitle"] { color: @onSurface@; font-size: 22px; font-weight: 800; }
QLabel[role="headerTitle"] { font-size: 16px; font-weight: 600; }
QLabel[muted="true"] { color: @muted@; }
QLabel[role="error"] { color: @error@; }
QFrame[card="true"] { background-color: @surface@; border: none; border-radius: 24px; }
QFrame[divider="true"] { background-color: @divider@; border: none; min-height: 1px; max-height: 1px; }

QPushButton[variant="filled"] {
  background-color: @primary@; color: @onPrimary@; border: none; border-radius: 24px;
  min-height: 48px; padding: 0px 24px; font-size: 16px; font-weight: 700; }
/* Sized here, not by each page: a sheet's min-height would undo a page's fixed size. */
QPushButton[variant="filled"][iconOnly="true"] {
  min-height: 40px; max-height: 40px; min-width: 40px; max-width: 40px; padding: 0px; border-radius: 20px; }
QPushButton[variant="filled"]:hover { background-color: @primaryHover@; }
QPushButton[variant="filled"]:pressed { background-color: @primaryPressed@; }
QPushButton[variant="filled"][brand="true"] { background-color: #0E7A57; color: #FFFFFF; }
QPushButton[variant="filled"][brand="true"]:hover { background-color: @brandHover@; }
QPushButton[variant="filled"]:disabled { background-color: @disabledFill@; color: @disabledText@; }
/* A filled button that destroys ("Eliminar", "Descartar", "Anular venta") is red in every
   state and on every page: one style, never the primary green of a safe action. */
QPushButton[variant="filled"][destructive="true"] { background-color: @error@; color: @onError@; }
QPushButton[variant="filled"][destructive="true"]:hover { background-color: @errorHover@; }
QPushButton[variant="filled"][destructive="true"]:pressed { background-color: @errorPressed@; }
QPushButton[variant="filled"][destructive="true"]:disabled { background-color: @disabledFill@; color: @disabledText@; }
QPushButton[variant="outlined"] {
  background-color: transparent; color: @primary@; border: 1px solid @outline@; border-radius: 24px;
  min-height: 46px; padding: 0px 23px; font-size: 16px; font-weight: 700; }
QPushButton[variant="outlined"]:hover { background-color: @hover@; }
QPushButton[variant="outlined"]:pressed { background-color: @focus@; }
/* A checkable outlined button (a choice among a few) shows which one is chosen. */
QPushButton[variant="outlined"]:checked {
  background-color: @primaryContainer@; color: @onPrimaryContainer@; border: 2px solid @primary@; padding: 0px 22px; }
QPushButton[variant="outlined"]:disabled { color: @disabledText@; border-color: @disabledFill@; }
QPushButton[variant="text"] {
  background-color: transparent; color: @primary@; border: none; border-radius: 20px;
  min-height: 40px; padding: 0px 12px; font-size: 14px; font-weight: 600; }
QPushButton[variant="text"]:hover { background-color: @hover@; }
QPushButton[variant="text"]:pressed { background-color: @focus@; }
QPushButton[variant="text"]:disabled { color: @disabledText@; }
QPushButton[variant="text"][deletes="true"] { color: @error@; }
QPushButton[variant="text"][deletes="true"]:disabled { color: @disabledText@; }
QPushButton[chip="true"] {
  background-color: @surface@; color: @onSurface@; border: none; border-radius: 16px;
  min-height: 32px; padding: 0px 12px; font-size: 13px; font-weight: 600; }
QPushButton[chip="true"]:hover { background-color: @surfaceHover@; }
QPushButton[chip="true"]:checked { background-color: @primaryContainer@; }
QPushButton[segmented="true"] {
  background-color: transparent; color: @onSurface@; border: 1px solid @segmentBorder@; border-radius: 20px;
  min-height: 38px; padding: 0px 12px; font-size: 14px; font-weight: 600; }
QPushButton[segmented="true"]:checked, QPushButton[segmented="true"][chosen="true"] {
  background-color: @secondaryContainer@; color: @onSecondaryContainer@; border-color: @secondaryContainer@; }
QPushButton[fab="true"] {
  background-color: @primaryContainer@; color: @onPrimaryContainer@; border: none; border-radius: 16px;
  min-height: 56px; padding: 0px 20px; font-size: 14px; font-weight: 600; }
QPushButton[fab="true"]:hover { background-color: @primaryContainerHover@; }

QLineEdit, QPlainTextEdit {
  background-color: @fieldFill@; color: @onSurface@; border: 1px solid @fieldBorder@; border-radius: 24px;
  padding: 14px 20px; selection-background-color: @primary@; selection-color: @onPrimary@; }
/* Not for text boxes: a style sheet's min-height replaces the one a form gives its box,
   and a short window then squeezed an empty box to a sliver of its scroll bar. */
QLineEdit { min-height: 20px; }
/* Qt draws a radius over half the height square, and a text area may be one line tall. */
QPlainTextEdit { border-radius: 16px; padding: 10px 16px; }
QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid #0E7A57; padding: 13px 19px; }
QPlainTextEdit:focus { padding: 9px 15px; }
QLineEdit:disabled, QPlainTextEdit:disabled { border: 1px solid @fieldDisabled@; color: @disabledText@; }
QLineEdit[dense="true"] { padding: 10px 8px; border-radius: 20px; }
QLineEdit[dense="true"]:focus { padding: 9px 7px; }
QLineEdit[error="true"] { border: 1px solid @error@; }
QLineEdit[error="true"]:focus { border: 2px solid @error@; }
QFrame[field="true"] { background-color: @fieldFill@; border: 1px solid @fieldBorder@; border-radius: 24px; padding: 1px; }
QFrame[field="true"][focused="true"] { border: 2px solid #0E7A57; padding: 0px; }
QFrame[field="true"][error="true"] { border: 1px solid @error@; padding: 1px; }
QFrame[field="true"][error="true"][focused="true"] { border: 2px solid @error@; padding: 0px; }
QFrame[field="true"]:disabled { border: 1px solid @fieldDisabled@; padding: 1px; }
QFrame[field="true"][dense="true"] { border-radius: 20px; }
QLineEdit[embedded="true"], QLineEdit[embedded="true"]:focus, QLineEdit[embedded="true"]:disabled {
  background: transparent; border: none; padding: 0px; min-height: 0px; }
QLineEdit[embedded="true"]:disabled { color: @disabledText@; }

QComboBox {
  background-color: @fieldFill@; color: @onSurface@; border: 1px solid @fieldBorder@; border-radius: 24px;
  padding: 12px 40px 12px 20px; min-height: 22px; combobox-popup: 0; }
QComboBox:focus, QComboBox:on { border: 2px solid #0E7A57; padding: 11px 39px 11px 19px; }
QComboBox:disabled { border: 1px solid @fieldDisabled@; color: @disabledText@; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 32px; border: none; }
QComboBox::down-arrow { image: url(:/images/expand_more_@mode@.svg); width: 20px; height: 20px; }
QComboBox QAbstractItemView {
  background-color: @surface@; color: @onSurface@; border: 1px solid @outline@; border-radius: 12px; padding: 6px;
  outline: none; selection-background-color: @primaryContainer@; selection-color: @onPrimaryContainer@; }

QPushButton:focus, QToolButton:focus { outline: none; }
/* A focus ring takes its width out of the padding, never out of the label's room. */
QPushButton[variant="filled"]:focus { border: 2px solid @focusRing@; padding: 0px 22px; }
QPushButton[variant="filled"][iconOnly="true"]:focus { padding: 0px; }
QPushButton[variant="outlined"]:focus { border: 2px solid @accent@; padding: 0px 22px; }
QPushButton[variant="text"]:focus, QPushButton[segmented="true"]:focus, QPushButton[chip="true"]:focus,
QPushButton[fab="true"]:focus { border: 2px solid @accent@; }
QPushButton[variant="text"]:focus, QPushButton[chip="true"]:focus { padding: 0px 10px; }
QPushButton[segmented="true"]:focus { padding: 0px 11px; }
QPushButton[fab="true"]:focus { padding: 0px 18px; }
QToolButton:focus { border: 2px solid @accent@; border-radius: 20px; }
/* The flat round button of a glyph (a row's ✎ and ›): sized here, as the filled icon button. */
QToolButton[flatIcon="true"] {
  background-color: transparent; color: @onSurface@; border: none; border-radius: 16px; padding: 0px;
  min-width: 32px; max-width: 32px; min-height: 32px; max-height: 32px; font-size: 18px; }
QToolButton[flatIcon="true"]:hover { background-color: @hover@; }
QToolButton[flatIcon="true"]:pressed { background-color: @focus@; }
QToolButton[flatIcon="true"]:focus { border: 2px solid @accent@; border-radius: 16px; }
/* A menu button says so itself (its dots, or a "▾" in its label); Qt's small arrow would be a second sign. */
QToolButton::menu-indicator { image: none; width: 0px; }
/* A row or card that takes the keyboard shows where it is, in both themes. */
QFrame[card="true"]:focus, QFrame[card="false"]:focus, *[focusRow="true"]:focus { border: 2px solid @focusRing@; }

QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; border: none; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; border: none; }
QScrollBar::handle:vertical { background-color: @scrollHandle@; border-radius: 3px; min-height: 32px; margin: 0px 2px; }
QScrollBar::handle:horizontal { background-color: @scrollHandle@; border-radius: 3px; min-width: 32px; margin: 2px 0px; }
QScrollBar::handle:hover { background-color: @scrollHandleHover@; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea::corner { background: transparent; border: none; }

QTabWidget::pane { border: none; border-top: 1px solid @divider@; }
QTabBar { qproperty-drawBase: 0; border-bottom: 1px solid @divider@; }
QTabBar::tab {
  background: transparent; color: @tabUnselected@; border: none; border-bottom: 2px solid transparent;
  padding: 12px 16px; font-size: 14px; font-weight: 500; }
QTabBar::tab:hover { background-color: @hover@; }
QTabBar::tab:selected { color: @accent@; border-bottom: 2px solid @accent@; font-weight: 700; }
/* The tab that holds the keyboard (the arrows move it): a ring in the room of its padding. */
QTabBar::tab:focus { border: 2px solid @focusRing@; border-radius: 8px; padding: 10px 14px 12px 14px; }

QFrame#AppDialogFrame { background-color: @dialog@; border: none; border-radius: 24px; }
QFrame#AppBottomSheetFrame {
  background-color: @dialog@; border: none;
  border-top-left-radius: 24px; border-top-right-radius: 24px; border-bottom-left-radius: 0px; border-bottom-right-radius: 0px; }
QFrame#AppSideDrawerFrame { background-color: @surface@; border: none; }
QFrame#AppSnackBar { background-color: @snack@; border: none; border-radius: 14px; }
QLabel#AppSnackBarText { color: @snackText@; font-size: 14px; }
QPushButton#AppSnackBarAction {
  background: transparent; border: none; color: #7FD0AD; font-size: 14px; font-weight: 600; padding: 6px 8px; }

QMenu { background-color: @surface@; border: 1px solid @outline@; border-radius: 12px; padding: 6px; }
QMenu::item { padding: 8px 16px; border-radius: 8px; color: @onSurface@; }
QMenu::item:selected { background-color: @hover@; }
QToolTip { background-color: @onSurface@; color: @surface@; border: none; padding: 4px 8px; }
)";

// Holds only what differs on a page inside a dialog: the dialog's background, a title of 16 px
// instead of 22, and muted tab labels. Sizes and paddings not named here still come from the main
// sheet. In Qt a sheet set closer to the widget wins over one from further up whatever the weight
// of its rules, so with this one on the page and the main one above it, the plain tab colour would
// also cover the selected tab's accent. The :selected rule is repeated for that reason and must
// stay with the plain one.
constexpr const char* kDialogPageSheet = R"(
QWidget#AppScaffold, QWidget#AppBar { background-color: @dialog@; }
QLabel#AppBarTitle { color: @onSurface@; font-size: 16px; font-weight: 600; }
QTabBar::tab { color: @muted@; }
QTabBar::tab:selected { color: @accent@; border-bottom: 2px solid @accent@; }
)";

}  // namespace

// Builds the main sheet for this theme: colours come from the scheme and from the theme's own
// helpers, css() turns them into text and fill() puts them into kSheet. The string is built anew
// on each call and keeps no link to the theme, so a change of colours or mode shows only after the
// result is fetched and applied again. A new placeholder in kSheet needs an entry here under
// exactly the same name, since fill() leaves an unknown one in the text, where Qt cannot read it
// as a colour.
QString AppTheme::styleSheet() const {
  const ColorScheme& c = colors;
  // Filled controls get blended, opaque hover and pressed colours, because background-color
  // replaces the resting fill instead of lying over it, and a translucent token would let the page
  // show through. Outlined, text and flat icon buttons are transparent at rest, so they take the
  // scheme's translucent overlays as they are. The surfaceHover strengths, 0.08 dark and 0.06
  // light, equal those of hoverOverlay and should change with them; in light, white under the
  // primary gives #F1F7F5. fromUtf8 is needed for signs such as ✎ in the sheet's own comments.
  return fill(QString::fromUtf8(kSheet),
              {
                  {"scaffold", css(c.scaffoldBackground)},
                  {"surface", css(c.surface)},
                  {"onSurface", css(c.onSurface)},
                  {"muted", css(c.onSurfaceVariant)},
                  {"error", css(c.error)},
                  {"divider", css(dividerColor())},
                  {"primary", css(c.primary)},
                  {"onPrimary", css(c.onPrimary)},
                  {"primaryHover", css(blend(c.primary, c.onPrimary, 0.08))},
                  {"onError", css(c.onError)},
                  {"errorHover", css(blend(c.error, c.onError, 0.08))},
                  {"errorPressed", css(blend(c.error, c.onError, 0.12))},
                  {"primaryPressed", css(blend(c.primary, c.onPrimary, 0.12))},
                  {"brandHover", css(blend(c.brand, Qt::white, 0.08))},
                  {"primaryContainer", css(c.primaryContainer)},
                  {"onPrimaryContainer", css(c.onPrimaryContainer)},
                  {"primaryContainerHover", css(blend(c.primaryContainer, c.onPrimaryContainer, 0.08))},
                  {"secondaryContainer", css(c.secondaryContainer)},
                  {"onSecondaryContainer", css(c.onSecondaryContainer)},
                  {"disabledFill", css(alpha(c.onSurface, 0.12))},
                  {"disabledText", css(alpha(c.onSurface, 0.38))},
                  {"outline", css(c.outline)},
                  {"hover", css(c.hoverOverlay)},
                  {"focus", css(c.focusOverlay)},
                  {"surfaceHover", css(blend(c.surface, c.primary, isDark() ? 0.08 : 0.06))},
                  {"segmentBorder", css(textFieldBorder())},
                  {"fieldFill", css(textFieldFill())},
                  {"fieldBorder", css(textFieldBorder())},
                  {"fieldDisabled", css(textFieldDisabledBorder())},
                  {"tabUnselected", css(unselectedTabLabel())},
                  {"accent", css(c.accent)},
                  {"dialog", css(dialogBackground())},
                  {"snack", css(snackBarBackground())},
                  {"snackText", css(snackBarText())},
                  {"focusRing", css(focusRing())},
                  {"scrollHandle", css(alpha(c.onSurface, isDark() ? 0.28 : 0.24))},
                  {"scrollHandleHover", css(alpha(c.onSurface, isDark() ? 0.45 : 0.4))},
                  {"mode", isDark() ? QStringLiteral("dark") : QStringLiteral("light")},
              });
}

// Gives an addition to styleSheet(), not a replacement: without the main sheet a page would have
// no button, field or card styles. It reads the theme at the moment of the call, so after a change
// of mode both strings have to be fetched again, or a dialog page keeps the colours of the earlier
// mode.
QString AppTheme::dialogPageStyleSheet() const {
  // The page background comes from the same dialogBackground() that fills the dialog and bottom
  // sheet frames in the main sheet, so a page placed in one blends into its frame. The four names
  // are the ones kDialogPageSheet uses; a further placeholder there needs its entry here, as the
  // longer list in styleSheet() is not consulted.
  return fill(QString::fromUtf8(kDialogPageSheet), {{"dialog", css(dialogBackground())},
                                                    {"onSurface", css(colors.onSurface)},
                                                    {"muted", css(colors.onSurfaceVariant)},
                                                    {"accent", css(colors.accent)}});
}

}  // namespace morvia
