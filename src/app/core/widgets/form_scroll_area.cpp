#include "core/widgets/form_scroll_area.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QLayout>

#include <algorithm>

namespace morvia {

namespace {

constexpr const char* kKeptInViewName = "KeptInView";

// The scroll areas that hold `w`, the innermost first.
QList<QScrollArea*> areasAround(QWidget* w) {
  QList<QScrollArea*> areas;
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(w))
      areas << area;
  return areas;
}

// A request of keepInView: a child of its target, so it goes with it.
class KeptInView final : public QObject {
 public:
  KeptInView(QWidget* target, int margin) : QObject(target), target_(target), margin_(margin) {
    setObjectName(QLatin1String(kKeptInViewName));
    resized_ << target;
    for (QScrollArea* area : areasAround(target)) resized_ << area->viewport() << area->widget();
    qApp->installEventFilter(this);
  }

  void scroll() {
    pending_ = false;
    if (ended_ || !target_ || !target_->isVisible()) return;
    // Layouts still waiting to place the target (and the ranges they set) go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (ended_ || !target_) return;
    for (QScrollArea* area : areasAround(target_)) area->ensureWidgetVisible(target_, 0, margin_);
  }

  void end() {
    if (ended_) return;
    ended_ = true;
    qApp->removeEventFilter(this);
    deleteLater();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (ended_) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        // From the user's first move on, where the view stands is the user's.
        if (watched->isWidgetType() && target_ && static_cast<QWidget*>(watched)->window() == target_->window()) end();
        break;
      case QEvent::Move:
        // Only the target's own place: the rows move as the view scrolls.
        if (watched == target_) schedule();
        break;
      case QEvent::Resize:
        if (std::any_of(resized_.cbegin(), resized_.cend(), [watched](const QPointer<QObject>& w) { return w == watched; }))
          schedule();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // Once the layouts that moved it have all run.
  void schedule() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, [this] { scroll(); }, Qt::QueuedConnection);
  }

  QPointer<QWidget> target_;
  int margin_;
  // The target, and the views and rows of the areas around it.
  QList<QPointer<QObject>> resized_;
  bool pending_ = false;
  bool ended_ = false;
};

}  // namespace

void keepInView(QWidget* target, int margin) {
  if (!target) return;
  for (QObject* before : target->window()->findChildren<QObject*>(QLatin1String(kKeptInViewName)))
    if (auto* request = dynamic_cast<KeptInView*>(before)) request->end();
  auto* request = new KeptInView(target, margin);
  request->scroll();
}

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
