#include "core/widgets/form_scroll_area.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QLayout>

#include <algorithm>

namespace morvia {

FormScrollArea::FormScrollArea(QWidget* parent) : QScrollArea(parent) { viewport()->setAutoFillBackground(false); }

QSize FormScrollArea::sizeHint() const {
  const QSize base = QScrollArea::sizeHint();
  if (!widget()) return base;
  // The rows' height at the width they have: wrapped lines (an address under a store)
  // take more room than their one-line wish, and a dialog sized by that wish left the
  // last rows and the save button below its edge.
  int rows = widget()->sizeHint().height();
  if (widget()->hasHeightForWidth() && viewport()->width() > 0)
    rows = std::max(rows, widget()->heightForWidth(viewport()->width()));
  return {base.width(), rows + 2 * frameWidth()};
}

bool FormScrollArea::eventFilter(QObject* watched, QEvent* event) {
  // The rows' layout changed. A viewport has no layout, so nothing tells the layout that
  // holds this area: it kept the wish it read first (before the style sheet's taller
  // fields) and a dialog sized by it ended above its last button.
  // Nor does it tell this area, which kept the rows at the height they had: grown since
  // (a reception's lines filled in once the order came), they were drawn over one
  // another. The rows are laid out here and sized to their height at once, before
  // anything paints them squeezed.
  if (watched == widget() && event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    if (QLayout* rows = widget()->layout()) rows->activate();
    QEvent resize(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &resize);
  }
  return QScrollArea::eventFilter(watched, event);
}

void FormScrollArea::showEvent(QShowEvent* event) {
  // QScrollArea::setWidget makes the rows paint the window's colour: given back here,
  // once the rows are in.
  if (widget()) widget()->setAutoFillBackground(false);
  QScrollArea::showEvent(event);
}

void FormScrollArea::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The wish depends on the width (wrapped rows).
  if (event->size().width() != event->oldSize().width()) updateGeometry();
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
