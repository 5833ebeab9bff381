#include "core/widgets/once_per_intent.h"

#include "core/providers/on_ui.h"
#include "platform/clock.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include <optional>

namespace morvia {

namespace {

constexpr const char* kOncePerIntent = "oncePerIntent";
constexpr const char* kIntentRunning = "intentRunning";
constexpr const char* kDroppingRelease = "intentDropsRelease";
constexpr const char* kDroppingKeyRelease = "intentDropsKeyRelease";
constexpr const char* kSettleFrom = "intentSettleFrom";

// The one pointer's and keyboard's: the clock, and when something last changed under
// them.
struct Settle {
  std::shared_ptr<Clock> clock;
  std::optional<qint64> lastChangeMs;
};

Settle& settle() {
  static Settle state;
  return state;
}

bool within(qint64 now, std::optional<qint64> from) { return from && now >= *from && now - *from < kIntentSettleMs; }

bool pressKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Select;
}

// Tab and the arrows move the keyboard on purpose: whoever pressed one has seen what
// opened, so the settle time is over (Tab Tab Enter on a sheet just opened is meant).
bool moveKey(int key) {
  return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Down ||
         key == Qt::Key_Left || key == Qt::Key_Right;
}

void settledByMove(QWidget* focused) {
  settle().lastChangeMs.reset();
  if (focused) focused->window()->setProperty(kSettleFrom, QVariant());
}

// Presses on buttons, and on a window itself (an overlay's scrim), are held back; a field
// takes every key and click.
class SettleFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: return onPress(watched, event);
      case QEvent::MouseButtonRelease: return dropFlagged(watched, event, kDroppingRelease);
      case QEvent::KeyPress: return onKey(watched, static_cast<QKeyEvent*>(event));
      case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return pressKey(key) && dropFlagged(watched, event, kDroppingKeyRelease);
      }
      default: return false;
    }
  }

 private:
  static bool pressable(const QWidget* w) {
    return w && (qobject_cast<const QAbstractButton*>(w) || (w->isWindow() && w->property(kSettleFrom).isValid()));
  }

  static bool dropFlagged(QObject* watched, QEvent* event, const char* flag) {
    if (!watched->property(flag).toBool()) return false;
    watched->setProperty(flag, false);
    event->accept();
    return true;
  }

  static bool onPress(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!pressable(w)) return false;
    if (intentSettling(w)) {
      w->setProperty(kDroppingRelease, true);
      event->accept();
      return true;
    }
    // The press that acts: what it changes settles before the next one counts.
    if (event->type() == QEvent::MouseButtonPress && isOncePerIntent(w) && w->isEnabled()) noteIntentChange();
    return false;
  }

  static bool onKey(QObject* watched, QKeyEvent* key) {
    if (moveKey(key->key()) && !key->isAutoRepeat() && watched == QApplication::focusWidget()) {
      settledByMove(QApplication::focusWidget());
      return false;
    }
    if (!pressKey(key->key())) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !button->hasFocus()) return false;
    // A held key is one press: its repeats press nothing (a push button clicks on every
    // repeated Enter).
    if (key->isAutoRepeat() || intentSettling(button)) {
      if (!key->isAutoRepeat() && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Select))
        button->setProperty(kDroppingKeyRelease, true);
      key->accept();
      return true;
    }
    if (isOncePerIntent(button) && button->isEnabled()) noteIntentChange();
    return false;
  }
};

SettleFilter*& settleFilter() {
  static SettleFilter* filter = nullptr;
  return filter;
}

// Qt gives a widget the second press of a double click as a MouseButtonDblClick alone
// (the press that made it is not delivered to widgets), then its release: both are
// dropped, so the button is never down for them and never clicks.
class SecondPressFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonDblClick:
        watched->setProperty(kDroppingRelease, true);
        event->accept();
        return true;
      case QEvent::MouseButtonRelease:
        if (!watched->property(kDroppingRelease).toBool()) return false;
        watched->setProperty(kDroppingRelease, false);
        event->accept();
        return true;
      case QEvent::MouseButtonPress:
        watched->setProperty(kDroppingRelease, false);
        return false;
      default: return false;
    }
  }
};

}  // namespace

void setIntentClock(std::shared_ptr<Clock> clock) {
  settle() = Settle{std::move(clock)};
  installIntentSettle();
}

void noteIntentChange(QWidget* window) {
  Settle& state = settle();
  if (!state.clock) return;
  const qint64 now = state.clock->nowMs();
  state.lastChangeMs = now;
  if (window) window->window()->setProperty(kSettleFrom, now);
}

bool intentSettling(const QWidget* w) {
  const Settle& state = settle();
  if (!w || !state.clock) return false;
  const qint64 now = state.clock->nowMs();
  if (isOncePerIntent(w) && within(now, state.lastChangeMs)) return true;
  const QVariant from = w->window()->property(kSettleFrom);
  return from.isValid() && within(now, from.toLongLong());
}

void installIntentSettle() {
  if (!qApp) return;
  SettleFilter*& filter = settleFilter();
  if (!filter) {
    filter = new SettleFilter(qApp);
    QObject::connect(filter, &QObject::destroyed, [] { settleFilter() = nullptr; });
  } else {
    qApp->removeEventFilter(filter);
  }
  // Installed last, it sees each press before the filters that press a focused button.
  qApp->installEventFilter(filter);
}

void markOncePerIntent(QAbstractButton* button) {
  if (!button || isOncePerIntent(button)) return;
  button->setProperty(kOncePerIntent, true);
  button->installEventFilter(new SecondPressFilter(button));
}

bool isOncePerIntent(const QWidget* w) { return w && w->property(kOncePerIntent).toBool(); }

bool intentRunning(const QAbstractButton* button) { return button && button->property(kIntentRunning).toBool(); }

void onIntent(QAbstractButton* button, std::function<QFuture<void>()> work) {
  if (!button) return;
  markOncePerIntent(button);
  QObject::connect(button, &QAbstractButton::clicked, button, [button, work = std::move(work)] {
    if (intentRunning(button)) return;
    button->setProperty(kIntentRunning, true);
    QFuture<void> running;
    try {
      running = work();
    } catch (...) {
      running = failedFuture<void>(std::current_exception());
    }
    auto done = [button = QPointer<QAbstractButton>(button)] {
      if (button) button->setProperty(kIntentRunning, false);
    };
    // The work showed its own failure where the user acted; here it only ends the run.
    onUi(std::move(running), button, done, [done](const Failure&) { done(); });
  });
}

}  // namespace morvia
