#pragma once
// Keyboard use of buttons across the application: Enter (or the keypad's Enter) on a
// focused button presses it, as Space does. Installed once on the application.
#include <QtCore/QObject>

namespace morvia {

class ButtonKeys : public QObject {
  Q_OBJECT
 public:
  explicit ButtonKeys(QObject* parent = nullptr) : QObject(parent) {}
  // Installs one filter on the application (a second call does nothing).
  static void install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace morvia
