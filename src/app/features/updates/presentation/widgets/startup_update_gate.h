#pragma once
#include "features/updates/presentation/providers/velopack_startup_notifier.h"

#include <QtCore/QPointer>
#include <QtWidgets/QStackedWidget>

class QLabel;
class QProgressBar;

namespace morvia {

// Shows the application once the startup update has passed, and the update screen
// (title, detail, progress bar) until then. The child is built by the caller and stays
// alive behind the screen, so the router and the session load meanwhile.
class StartupUpdateGate : public QStackedWidget {
  Q_OBJECT
 public:
  StartupUpdateGate(std::shared_ptr<VelopackStartupNotifier> notifier, QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return child_; }
  QWidget* updateScreen() const { return screen_; }

 private:
  void render();

  std::shared_ptr<VelopackStartupNotifier> notifier_;
  QPointer<QWidget> child_;
  QWidget* screen_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* detail_ = nullptr;
  QProgressBar* bar_ = nullptr;
};

}  // namespace morvia
