/*
 * Keeps the main window off screen until show() lifts its launch hold, and turns Qt's window
 * events into the service's signals. MainWindow reports raw state and visibility changes;
 * DesktopWindowManager compares a new state with the last one and passes on just the maximized and
 * full-screen changes. The window is held by a guarded pointer, so calls after its destruction do
 * nothing and the state queries answer false.
 */
#include "runner/desktop_window_manager.h"

#include <QtCore/QEvent>
#include <QtGui/QWindowStateChangeEvent>

namespace morvia::runner {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Morvia"));
  resize(1280, 800);
  setMinimumSize(900, 600);
}

void MainWindow::setVisible(bool visible) {
  // Held hidden at launch: only the window manager's show() lifts the hold.
  if (visible && launchHold_) return;
  // Compared before and after, so hiding an already hidden window sends no signal.
  const bool was = isVisible();
  QMainWindow::setVisible(visible);
  if (was != isVisible()) Q_EMIT visibleChanged(isVisible());
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) Q_EMIT windowStateChanged(windowState());
}

DesktopWindowManager::DesktopWindowManager(MainWindow* window, QObject* parent)
    : WindowManagerService(parent), window_(window), lastState_(window->windowState()) {
  connect(window, &MainWindow::windowStateChanged, this, [this](Qt::WindowStates state) {
    const bool wasMax = lastState_.testFlag(Qt::WindowMaximized);
    const bool wasFull = lastState_.testFlag(Qt::WindowFullScreen);
    // Stored before the signals go out, so a slot that changes the state again is compared with
    // the new value. Minimizing a maximized window that keeps its maximized flag sends neither
    // signal.
    lastState_ = state;
    if (wasMax != state.testFlag(Qt::WindowMaximized)) Q_EMIT maximizedChanged(state.testFlag(Qt::WindowMaximized));
    if (wasFull != state.testFlag(Qt::WindowFullScreen)) Q_EMIT fullScreenChanged(state.testFlag(Qt::WindowFullScreen));
  });
  // Every change of visibility, also a close by the user, reaches App.
  connect(window, &MainWindow::visibleChanged, this, &WindowManagerService::visibilityChanged);
}

void DesktopWindowManager::setRootWidget(QWidget* root) {
  if (!window_) return;
  // Changing the content keeps the window's geometry.
  const QRect frame = window_->geometry();
  window_->setCentralWidget(root);
  window_->setGeometry(frame);
}

void DesktopWindowManager::show() {
  if (!window_) return;
  // Must come before show(), which setVisible otherwise ignores.
  window_->releaseLaunchHold();
  window_->show();
}

void DesktopWindowManager::hide() {
  if (!window_) return;
  window_->hide();
}

void DesktopWindowManager::focus() {
  if (!window_) return;
  // Clears the minimized flag alone, so a window maximized before being minimized comes back
  // maximized.
  if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->raise();
  window_->activateWindow();
}

bool DesktopWindowManager::isVisible() const { return window_ && window_->isVisible(); }

void DesktopWindowManager::maximize() {
  if (window_) window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
}
void DesktopWindowManager::unmaximize() {
  if (window_) window_->setWindowState(window_->windowState() & ~Qt::WindowMaximized);
}
bool DesktopWindowManager::isMaximized() const { return window_ && window_->isMaximized(); }

void DesktopWindowManager::setFullScreen(bool fullScreen) {
  if (!window_) return;
  auto state = window_->windowState();
  // The other flags stay, so a maximized window is still maximized after leaving full screen.
  window_->setWindowState(fullScreen ? (state | Qt::WindowFullScreen) : (state & ~Qt::WindowFullScreen));
}
bool DesktopWindowManager::isFullScreen() const { return window_ && window_->isFullScreen(); }

void DesktopWindowManager::setTitle(const QString& title) {
  if (window_) window_->setWindowTitle(title);
}

}  // namespace morvia::runner
