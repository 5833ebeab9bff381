#pragma once
// The keyboard and mouse rules every form shares, installed once on the application:
// - Enter (or the keypad's Enter) on a focused button presses it, as Space does; a button
//   whose Enter belongs to what holds it (a choice card that also moves its dialog on)
//   sets the property passesEnter = true;
// - the wheel turned over a choice list or a number field that does not have the
//   keyboard scrolls what holds it, and never changes the value the user has not
//   chosen (a form scrolled past a field must not pick another category on the way);
//   nor does the wheel hand it the keyboard, as Qt's default for these widgets would
//   (the value would then change on the same turn);
// - Tab in a text area moves on to the next field (a description is not a document);
//   an area that needs tab characters sets the property keepsTabs = true;
// - the keyboard landing in a widget inside a scroll area (Tab, a shortcut, or code that
//   moves it: a new line's first field, a page's first field) scrolls it into view,
//   once the layout has placed it; a click does not scroll;
// - a button that shows only an icon (a close, a clear, a tree's arrow) is never smaller
//   than kSmallIconButtonSize, what a pointer hits without aiming; its icon keeps its size;
#include <QtCore/QObject>

class QWheelEvent;
class QWidget;

namespace morvia {

class ButtonKeys : public QObject {
  Q_OBJECT
 public:
  explicit ButtonKeys(QObject* parent = nullptr) : QObject(parent) {}
  // Installs the rules on the application (a second call does nothing).
  static void install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static bool pressFocusedButton(QObject* watched, QEvent* event);
  static bool passWheelOn(QObject* watched, QWheelEvent* event);
  static void moveOnWithTab(QObject* watched);
  static void keepWheelFromFocusing(QObject* watched);
  static void keepIconButtonsHittable(QObject* watched);
  static void bringIntoView(QObject* watched, QEvent* event);
};

}  // namespace morvia
