#pragma once
// The in-app title bar above every screen, signed in or not: 44 high, dark in both
// theme modes. The window keeps the system's own decorations (moving, closing), so the
// bar has no drag area of its own and no gap for window buttons; a double click on
// its empty parts maximises the window or restores it. Signed in, it shows the logo
// and, at the end, the service status icon, the notification bell and the account
// button.
#include "core/providers/scope.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class QToolButton;

namespace morvia {

class MorviaLogo;
class SessionNotifier;
namespace platform {
class WindowManagerService;
}

// The bar's actions that belong to other features. The features bind them at start-up,
// each with what it reads; an unbound piece is left out (or, for the preferences, the
// account button does nothing).
struct WindowBarParts {
  std::function<QWidget*(QWidget* parent)> statusIcon;
  std::function<QWidget*(QWidget* parent)> notificationBell;
  std::function<void(QWidget* context)> showUserPreferences;
};
inline const Provider<WindowBarParts> windowBarPartsProvider{[](Scope&) { return std::make_shared<WindowBarParts>(); },
                                                             "windowBarPartsProvider"};

class WindowTitleBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 44;

  explicit WindowTitleBar(Scope& scope, QWidget* parent = nullptr);

  // Signed in: the session provider holds a session (not loading, not failed, not empty).
  bool isSignedIn() const { return signedIn_; }
  MorviaLogo* logo() const { return logo_; }
  // The action group, present only while signed in.
  QWidget* actions() const { return actions_; }
  QToolButton* accountButton() const { return account_; }

  // Asks the window manager whether the window is maximised, then restores or maximises it.
  void toggleMaximize();

  static QColor barColor();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void render();
  QWidget* buildActions();

  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<WindowBarParts> parts_;
  QPointer<platform::WindowManagerService> windowManager_;
  QHBoxLayout* row_ = nullptr;
  MorviaLogo* logo_ = nullptr;
  QWidget* actions_ = nullptr;
  QToolButton* account_ = nullptr;
  bool signedIn_ = false;
  bool rendered_ = false;
};

}  // namespace morvia
