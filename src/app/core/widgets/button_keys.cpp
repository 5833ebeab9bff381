#include "core/widgets/button_keys.h"

#include "core/widgets/focus_rules.h"
#include "core/widgets/icon_button.h"
#include "core/widgets/once_per_intent.h"

#include <QtCore/QPointer>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>

namespace morvia {

namespace {
// The choice list or number field a wheel event is meant for: the widget itself, or
// the spin box whose inner line edit received it.
QWidget* valueWidgetOf(QObject* watched) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w) return nullptr;
  if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return w;
  if (auto* parent = w->parentWidget(); parent && qobject_cast<QAbstractSpinBox*>(parent)) return parent;
  return nullptr;
}
}  // namespace

// Besides the rules listed in the header: the wheel never changes a choice list, not even
// one with the keyboard (two notches over a form's category picked another one); and the
// focus rules (focus_rules.h) come installed with these.
void ButtonKeys::install() {
  if (!qApp || qApp->findChild<ButtonKeys*>(QString(), Qt::FindDirectChildrenOnly)) return;
  qApp->installEventFilter(new ButtonKeys(qApp));
  FocusRules::install();
  // After these, so a press held back never reaches the rule that presses a focused button.
  installIntentSettle();
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: return pressFocusedButton(watched, event);
    case QEvent::Wheel: return passWheelOn(watched, static_cast<QWheelEvent*>(event));
    case QEvent::FocusIn:
      bringIntoView(watched, event);
      return false;
    case QEvent::Polish:
      moveOnWithTab(watched);
      keepWheelFromFocusing(watched);
      keepIconButtonsHittable(watched);
      return false;
    default: return false;
  }
}

void ButtonKeys::moveOnWithTab(QObject* watched) {
  // A text area that wants real tab characters says so with keepsTabs = true.
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->property("keepsTabs").toBool()) return;
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->setTabChangesFocus(true);
  else if (auto* rich = qobject_cast<QTextEdit*>(w)) rich->setTabChangesFocus(true);
}

void ButtonKeys::keepWheelFromFocusing(QObject* watched) {
  // Qt gives the keyboard to a widget with WheelFocus before the wheel event reaches any
  // filter, so the value would change under a scrolling pointer on the same turn.
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->focusPolicy() != Qt::WheelFocus) return;
  if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) w->setFocusPolicy(Qt::StrongFocus);
}

void ButtonKeys::keepIconButtonsHittable(QObject* watched) {
  // Raised to the floor only: a button its page sized larger (a bar's 40 px) keeps that size,
  // which a style sheet's min-width would undo (it replaces the widget's own minimum).
  auto* button = qobject_cast<QToolButton*>(watched);
  if (!button) return;
  const QSize floor(kSmallIconButtonSize, kSmallIconButtonSize);
  button->setMaximumSize(button->maximumSize().expandedTo(floor));
  button->setMinimumSize(button->minimumSize().expandedTo(floor));
}

bool ButtonKeys::pressFocusedButton(QObject* watched, QEvent* event) {
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) return false;
  auto* button = qobject_cast<QAbstractButton*>(watched);
  if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible()) return false;
  if (button->property("passesEnter").toBool()) return false;
  button->animateClick();
  return true;
}

void ButtonKeys::bringIntoView(QObject* watched, QEvent* event) {
  const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
  if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason &&
      reason != Qt::OtherFocusReason)
    return;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->isWindow()) return;
  // Queued: a widget just added, or a page just opened, is placed by its layout on the
  // next pass of the event loop; scrolled to before that, it would be scrolled to wrong.
  QMetaObject::invokeMethod(
      w,
      [target = QPointer<QWidget>(w)] {
        if (!target || !target->hasFocus()) return;
        // Layouts still waiting to place a new row (and the scroll ranges they set) are
        // settled first, or the scroll would stop short of it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!target) return;
        for (QWidget* p = target->parentWidget(); p; p = p->parentWidget()) {
          auto* area = qobject_cast<QScrollArea*>(p);
          if (area && area->widget() && area->widget()->isAncestorOf(target)) area->ensureWidgetVisible(target, 16, 48);
        }
      },
      Qt::QueuedConnection);
}

bool ButtonKeys::passWheelOn(QObject* watched, QWheelEvent* event) {
  QWidget* field = valueWidgetOf(watched);
  // A number field with the keyboard takes the wheel as a step; a choice list never does,
  // not even with the keyboard (two notches over a form's category picked another one).
  if (!field || (field->hasFocus() && !qobject_cast<QComboBox*>(field))) return false;
  // Handed up the parents as Qt hands an ignored wheel event (it does not for events it
  // did not get from the window system): the first that takes it scrolls.
  const QPointF global = event->globalPosition();
  for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
    QWheelEvent copy(w->mapFromGlobal(global), global, event->pixelDelta(), event->angleDelta(), event->buttons(),
                     event->modifiers(), event->phase(), event->inverted(), event->source());
    copy.setAccepted(false);
    QCoreApplication::sendEvent(w, &copy);
    if (copy.isAccepted() || w->isWindow()) break;
  }
  return true;
}

}  // namespace morvia
