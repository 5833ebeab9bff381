#pragma once
// A frame that acts like a button: a click, Return, Enter or Space activates it. It
// takes the keyboard focus so lists of them can be walked with Tab.
#include <QtWidgets/QFrame>

namespace morvia {

class ActivatableFrame : public QFrame {
  Q_OBJECT
 public:
  explicit ActivatableFrame(QWidget* parent = nullptr);

 Q_SIGNALS:
  void activated();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace morvia
