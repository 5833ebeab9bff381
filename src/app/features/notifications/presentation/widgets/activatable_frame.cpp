/*
 * Turns left clicks and activation keys into one activated() signal, which owners connect to
 * instead of handling input events themselves.
 */
#include "features/notifications/presentation/widgets/activatable_frame.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

namespace morvia {

ActivatableFrame::ActivatableFrame(QWidget* parent) : QFrame(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void ActivatableFrame::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // A press that is dragged off the frame and released outside does nothing, so a click can still
  // be abandoned.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT activated();
}

void ActivatableFrame::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: Q_EMIT activated(); return;
    default: QFrame::keyPressEvent(event);
  }
}

}  // namespace morvia
