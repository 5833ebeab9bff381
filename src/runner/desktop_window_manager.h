#pragma once
#include "platform/window_manager_service.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

namespace morvia::runner {

// The main window. It is created hidden and keeps itself hidden until the window
// manager has been asked to show it once, whatever else orders it in first.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  void releaseLaunchHold() { launchHold_ = false; }
  bool launchHold() const { return launchHold_; }
  void setVisible(bool visible) override;

 protected:
  void changeEvent(QEvent* event) override;

 Q_SIGNALS:
  void windowStateChanged(Qt::WindowStates state);
  void visibleChanged(bool visible);

 private:
  bool launchHold_ = true;
};

class DesktopWindowManager : public platform::WindowManagerService {
  Q_OBJECT
 public:
  explicit DesktopWindowManager(MainWindow* window, QObject* parent = nullptr);

  void setRootWidget(QWidget* root) override;
  QWidget* window() const override { return window_; }
  void show() override;
  void hide() override;
  void focus() override;
  bool isVisible() const override;
  void maximize() override;
  void unmaximize() override;
  bool isMaximized() const override;
  void setFullScreen(bool fullScreen) override;
  bool isFullScreen() const override;
  void setTitle(const QString& title) override;

 private:
  QPointer<MainWindow> window_;
  Qt::WindowStates lastState_;
};

}  // namespace morvia::runner
