#include "core/widgets/once_per_intent.h"

#include "core/providers/on_ui.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>

namespace morvia {

namespace {

constexpr const char* kOncePerIntent = "oncePerIntent";
constexpr const char* kIntentRunning = "intentRunning";
constexpr const char* kDroppingRelease = "intentDropsRelease";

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
