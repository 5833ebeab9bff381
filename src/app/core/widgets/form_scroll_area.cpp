#include "core/widgets/form_scroll_area.h"

#include <QtCore/QMetaObject>

namespace morvia {

FormScrollArea::FormScrollArea(QWidget* parent) : QScrollArea(parent) { viewport()->setAutoFillBackground(false); }

QSize FormScrollArea::sizeHint() const {
  const QSize base = QScrollArea::sizeHint();
  if (!widget()) return base;
  return {base.width(), widget()->sizeHint().height() + 2 * frameWidth()};
}

void FormScrollArea::showEvent(QShowEvent* event) {
  // QScrollArea::setWidget makes the rows paint the window's colour: given back here,
  // once the rows are in.
  if (widget()) widget()->setAutoFillBackground(false);
  QScrollArea::showEvent(event);
}

void FormScrollArea::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The column is laid out anew first, so the field is looked for once that is done.
  QMetaObject::invokeMethod(
      this,
      [this] {
        QWidget* focused = window()->focusWidget();
        if (focused && widget() && widget()->isAncestorOf(focused)) ensureWidgetVisible(focused);
      },
      Qt::QueuedConnection);
}

}  // namespace morvia
