#include "core/widgets/focus_rules.h"

#include "core/theme/app_theme.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/modal_overlay.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>

namespace morvia {

namespace {
constexpr const char* kFocusHome = "focusHome";

QWidget* homeIn(QWidget* window) {
  if (!window) return nullptr;
  if (window->property(kFocusHome).toBool()) return window;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->property(kFocusHome).toBool() && w->window() == window) return w;
  return nullptr;
}

// The ring of a control that holds the keyboard, drawn over its children: a child that
// fills the control's edge (a tile's picture) hides a border the control draws itself.
class FocusRingCover : public QWidget {
 public:
  // `afterClicks` false: the ring shows only when the keyboard came by a key or from the
  // program (`byClick`: how it came before the cover was made).
  FocusRingCover(QWidget* control, qreal radius, bool afterClicks, bool byClick = false)
      : QWidget(control), control_(control), radius_(radius), afterClicks_(afterClicks), byClick_(byClick) {
    setObjectName(QStringLiteral("FocusRingCover"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control->installEventFilter(this);
    // Made while the control may already hold the keyboard.
    QTimer::singleShot(0, this, [this] { follow(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != control_) return false;
    if (event->type() == QEvent::FocusIn)
      byClick_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::Resize:
      case QEvent::ChildAdded:
        QTimer::singleShot(0, this, [this] { follow(); });
        break;
      default: break;
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::of(this).focusRing(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius_, radius_);
  }

 private:
  void follow() {
    setGeometry(control_->rect());
    setVisible(control_->hasFocus() && (afterClicks_ || !byClick_));
    raise();
    update();
  }
  QWidget* control_;
  qreal radius_;
  bool afterClicks_;
  bool byClick_;  // how the keyboard last came
};

// The control the keyboard may not land on by itself.
bool neverByItself(const QWidget* w) { return isDismissButton(w) || isDestructiveButton(w); }

// A scroll area (a list, a form, a page's body) is a Tab stop while it has something to
// scroll, which its arrow and page keys do; with nothing to scroll those keys do nothing,
// and Tab passes over it.
bool nothingToScroll(const QWidget* w) {
  auto* area = qobject_cast<const QScrollArea*>(w);
  return area && !area->property(kHandsKeyboardIn).toBool() && area->verticalScrollBar()->maximum() <= area->verticalScrollBar()->minimum() &&
         area->horizontalScrollBar()->maximum() <= area->horizontalScrollBar()->minimum();
}

// The next Tab stop from `from` in its window's chain, forwards or backwards, as Qt's Tab
// would find it, passing over the scroll areas with nothing to scroll too.
QWidget* nextStop(QWidget* from, bool forward) {
  QWidget* w = from;
  for (int guard = 0; guard < 100000; ++guard) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == from) return nullptr;
    if (w->window() == from->window() && !w->isWindow() && w->isVisible() && w->isEnabled() &&
        (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !nothingToScroll(w))
      return w;
  }
  return nullptr;
}
}  // namespace

FocusRules::FocusRules(QObject* parent) : QObject(parent) {
  connect(qApp, &QApplication::focusChanged, this, &FocusRules::focusChanged);
}

void FocusRules::install() {
  if (!qApp || qApp->findChild<FocusRules*>(QString(), Qt::FindDirectChildrenOnly)) return;
  qApp->installEventFilter(new FocusRules(qApp));
}

void FocusRules::keepWhereItIs() {
  if (!qApp) return;
  if (auto* rules = qApp->findChild<FocusRules*>(QString(), Qt::FindDirectChildrenOnly)) rules->busy_ = nullptr;
}

void markFocusHome(QWidget* home) {
  FocusRules::install();
  home->setProperty(kFocusHome, true);
}

void showFocusRingOnTop(QWidget* control, qreal radius) {
  // By name: the cover has no meta object of its own to be found by its class.
  if (control && !control->findChild<QWidget*>(QStringLiteral("FocusRingCover"), Qt::FindDirectChildrenOnly))
    new FocusRingCover(control, radius, true);
}

namespace {
// Runs a row's action for the keys that press a button.
class KeyActivation : public QObject {
 public:
  KeyActivation(QWidget* row, std::function<void()> activate) : QObject(row), activate_(std::move(activate)) {
    row->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
    if (!press || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) return false;
    activate_();
    return true;
  }

 private:
  std::function<void()> activate_;
};
}  // namespace

void activatesByKeys(QWidget* row, std::function<void()> activate) {
  if (!row) return;
  row->setFocusPolicy(Qt::StrongFocus);
  if (!row->property("card").isValid()) {
    row->setProperty("focusRow", true);
    row->setAttribute(Qt::WA_StyledBackground);
  }
  new KeyActivation(row, std::move(activate));
}

void holdsKeyboardWithoutStop(QWidget* page) {
  if (page) page->setFocusPolicy(Qt::ClickFocus);
}

void scrollIntoView(QWidget* w) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() && area->widget()->isAncestorOf(w))
      area->ensureWidgetVisible(w, 8, 8);
}

void sendKeyboardHome(QWidget* window) {
  if (!window) return;
  if (auto* overlay = qobject_cast<ModalOverlay*>(window)) {
    if (QWidget* first = overlay->firstStop()) first->setFocus(Qt::TabFocusReason);
    else overlay->setFocus(Qt::OtherFocusReason);
    return;
  }
  QWidget* page = homeIn(window);
  if (!page) page = window;
  if (auto* stack = qobject_cast<QStackedWidget*>(page); stack && stack->currentWidget()) page = stack->currentWidget();
  if (!focusFirstField(page)) page->setFocus(Qt::OtherFocusReason);
}

bool FocusRules::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::EnabledChange && watched == busy_ && busy_->isEnabled()) {
    QWidget* button = busy_;
    busy_ = nullptr;
    QWidget* focused = QApplication::focusWidget();
    if (button->isVisible() && (focused == waitingAt_ || (!focused && button->window()->isActiveWindow())))
      button->setFocus(Qt::TabFocusReason);
    return false;
  }
  if (event->type() == QEvent::Paint) {
    // A field the user is not typing in shows its text from the start: a value put in by
    // the program leaves Qt's cursor at its end, and a long address read as its tail
    // ("…lor Bernardo O'Higgins 1449"). Its window's keyboard is asked, not the
    // application's: a field typed in keeps its cursor while a popup or another program
    // is in front, and a spin box's or a combo's own field while the box holds it.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->cursorPosition() != 0 && !edit->hasSelectedText()) {
      QWidget* typing = edit->window()->focusWidget();
      if (!typing || (typing != edit && typing != edit->parentWidget() && typing->focusProxy() != edit))
        edit->setCursorPosition(0);
    }
    return false;
  }
  if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
  const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
  reason_ = reason;
  // A scroll area with nothing to scroll is passed over by Tab: its keys would do nothing.
  if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && nothingToScroll(static_cast<QWidget*>(watched))) {
    QPointer<QWidget> area = static_cast<QWidget*>(watched);
    const bool forward = reason == Qt::TabFocusReason;
    QTimer::singleShot(0, this, [area, forward] {
      if (!area || !area->hasFocus()) return;
      if (QWidget* next = nextStop(area, forward)) next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    });
  }
  // A scroll area (a plain one, a list of rows, a form's) is a Tab stop of its own (its
  // keys scroll it) that Qt draws no mark for: it gets the ring over its edge, from the
  // first time it takes the keyboard, unless a click gave it (a click on a page's blank
  // space is no step of the keyboard).
  if (auto* area = qobject_cast<QScrollArea*>(watched); area && !area->findChild<QWidget*>(QStringLiteral("FocusRingCover"),
                                                                                          Qt::FindDirectChildrenOnly))
    new FocusRingCover(area, 8, false, reason == Qt::MouseFocusReason);  // made after this focus came
  // Scrolled once the window has laid out what just appeared (a dialog opening on a field).
  if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
    QPointer<QWidget> focused = static_cast<QWidget*>(watched);
    QTimer::singleShot(0, this, [focused] {
      if (focused && focused->hasFocus()) scrollIntoView(focused);
    });
  }
  return false;
}

void FocusRules::focusChanged(QWidget* old, QWidget* now) {
  const int reason = reason_;
  reason_ = -1;
  if (!now) {
    // The control with the keyboard was deleted (or its window lost the keyboard): an
    // active window left without one gives it to its home.
    QTimer::singleShot(0, this, [] {
      QWidget* active = QApplication::activeWindow();
      if (active && !QApplication::focusWidget() && !QApplication::activePopupWidget()) sendKeyboardHome(active);
    });
    return;
  }
  // Moved by itself: the window took the keyboard back, or Qt passed it on from a
  // control that hid or was disabled (as if Tab had been pressed).
  const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
  const bool byItself = reason == Qt::ActiveWindowFocusReason || (tabbed && old && (!old->isVisible() || !old->isEnabled()));
  const bool byCode = reason == Qt::OtherFocusReason;
  if (now != waitingAt_) busy_ = nullptr;  // the keyboard moved on from where it waited
  if (tabbed && old && old->isVisible() && !old->isEnabled() && old->window() == now->window()) {
    // A button at work: the keyboard waits in the window's home and comes back to it.
    QPointer<QWidget> button = old;
    QTimer::singleShot(0, this, [this, button] {
      if (!button || button->isEnabled()) return;
      QWidget* window = button->window();
      if (QApplication::focusWidget() && QApplication::focusWidget()->window() == window) sendKeyboardHome(window);
      busy_ = button;
      waitingAt_ = QApplication::focusWidget();
    });
    return;
  }
  if (!byItself && !byCode) return;
  bool wrong = neverByItself(now);
  if (!wrong && byItself) {
    QWidget* home = homeIn(now->window());
    wrong = home && now != home && !home->isAncestorOf(now);
  }
  if (!wrong) return;
  QPointer<QWidget> landed = now;
  QTimer::singleShot(0, this, [landed] {
    if (landed && landed->hasFocus()) sendKeyboardHome(landed->window());
  });
}

void keyboardToRefusedField(QWidget* field) {
  if (!field || !field->isVisible() || !field->isEnabled()) return;
  // The part that takes the keyboard: the field itself, or the first field inside it.
  QWidget* target = field->focusPolicy() != Qt::NoFocus ? field : firstFieldIn(field);
  if (!target) {
    for (QWidget* w : field->findChildren<QWidget*>())
      if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
        target = w;
        break;
      }
  }
  if (!target) return;
  // A save that refuses several fields at once marks them in order: the first keeps it.
  static bool placedThisTurn = false;
  if (placedThisTurn) return;
  // Where the keyboard is in the field's own window, which is the application's focus
  // while that window is active and stays so while another is: a field checked as it is
  // typed must not be selected under the next key.
  QWidget* focused = target->window()->focusWidget();
  if (!focused) focused = QApplication::focusWidget();
  if (focused && focused->window() == target->window() && isTextField(focused) && focused != target &&
      !target->isAncestorOf(focused))
    return;
  placedThisTurn = true;
  QTimer::singleShot(0, qApp, [] { placedThisTurn = false; });
  FocusRules::keepWhereItIs();
  if (focused == target) {
    scrollIntoView(target);
    return;
  }
  focusFieldInError(target);
}

}  // namespace morvia
