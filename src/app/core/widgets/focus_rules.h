#pragma once
// Where the keyboard goes when nobody chose, kept for every window by the kit (installed
// with the application's other rules, ButtonKeys::install):
// - a control that had the keyboard is deleted, hidden or disabled (a button that closed
//   its sheet, a list rebuilt after a save), or a window takes the keyboard back when a
//   dialog over it closes: Qt hands it to the next control of the window's chain, which
//   may be the title bar's bell, a close (×) button or a button that deletes. It goes to
//   the window's home instead: a dialog's first stop (ModalOverlay::firstStop), else the
//   page's first field, else the page itself;
// - a button disabled while it works (Guardar while saving) hands the keyboard to the
//   window's home meanwhile, and takes it back when it is enabled again, unless the user
//   or a refusal has put it elsewhere since (after a save the keyboard stays in the page,
//   not on the menu button Qt's chain reaches next);
// - a close button or a destructive button takes the keyboard only by a click or by Tab,
//   never by itself nor because code gave it;
// - a control given the keyboard other than by the pointer is scrolled into view in every
//   scroll area that holds it (a field in error, a dialog's first field below the fold).
// A window's pages live in the widget marked with markFocusHome (the router's view); the
// keyboard that lands outside it by itself (on the title bar) goes back into it.
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QWidget;

namespace morvia {

class FocusRules : public QObject {
  Q_OBJECT
 public:
  explicit FocusRules(QObject* parent = nullptr);
  // Installs the rules on the application (a second call does nothing).
  static void install();
  // A refusal put the keyboard in its field: a button that worked does not take it back.
  static void keepWhereItIs();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focusChanged(QWidget* old, QWidget* now);

  int reason_ = -1;  // of the last FocusIn, read by the focusChanged that follows it
  // The button disabled with the keyboard, and where the keyboard waits for it.
  QPointer<QWidget> busy_;
  QPointer<QWidget> waitingAt_;
};

// Marks the widget that holds a window's pages (a stacked widget: its current page).
void markFocusHome(QWidget* home);

// Gives the keyboard to `window`'s home: an overlay's first stop; the current page's first
// field, else the page (or the window when it has no marked home).
void sendKeyboardHome(QWidget* window);

// Every control that takes the keyboard shows it holds it (a ring, an outline, a caret):
// Return or Space acts on what the user sees marked. A control whose children cover
// its own edge (a tile filled by its picture) draws its ring over them with this, in the
// theme's focus ring colour, rounded by `radius`, while it holds the keyboard.
void showFocusRingOnTop(QWidget* control, qreal radius);

// A row or a card that opens or does something when clicked is a Tab stop the user sees
// and does the same by the keyboard: Return, Enter or Space run `activate`. The style
// sheet's ring marks it while it holds the keyboard (that of cards for a frame with the
// `card` property, that of rows, `focusRow`, for any other). A list whose rows open
// something is walked by Tab through its rows and their buttons.
void activatesByKeys(QWidget* row, std::function<void()> activate);

// A page (or the frame of a page) that holds the keyboard itself while no field has it,
// so that its keys (F5, Escape, a shortcut) reach it: it takes the keyboard from the
// program and from a click on its blank space, never by Tab, where it would be a stop
// that shows nothing and does nothing.
void holdsKeyboardWithoutStop(QWidget* page);

// A scroll area with this property true hands the keyboard that Tab gives it to a part of
// its content (a grid's tile), so Tab stops there even with nothing to scroll.
inline constexpr const char* kHandsKeyboardIn = "handsKeyboardIn";

// Scrolls every scroll area around `w` so that `w` shows.
void scrollIntoView(QWidget* w);

// A field was marked in error (by a check or by the server): the keyboard goes to it,
// scrolled into view, unless the user is typing in another field of the window (a check
// of a neighbour must not pull the keyboard away); of several refused at once, the first
// keeps it. The kit's field messages (setFieldError, FormRow::setError,
// FieldFrame::setError) call it, so every refusal lands in its field.
void keyboardToRefusedField(QWidget* field);

}  // namespace morvia
