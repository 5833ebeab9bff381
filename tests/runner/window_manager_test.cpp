/*
 * Checks the window manager service against a real main window: the launch hold, visibility,
 * content changes, maximise and full screen, and calls made after the window is gone. Commands go
 * in through the manager, or through the window to imitate the user or Qt, and results are read
 * from both sides and from the manager's signals. State changes may arrive later through the event
 * loop, so the tests flush events or wait before they compare.
 */
#include "runner/desktop_window_manager.h"
#include "test_helpers.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

using namespace morvia;
using runner::DesktopWindowManager;
using runner::MainWindow;

namespace {

class WindowManagerTest : public ::testing::Test {
 protected:
  // Runs while window and manager still exist, so events queued by a test are handled before their
  // receivers are destroyed.
  void TearDown() override { test::flushEvents(); }
  MainWindow window;
  // Declared after window because it takes its address; being destroyed first, it does not outlive
  // the window in these tests.
  DesktopWindowManager manager{&window};
};

TEST_F(WindowManagerTest, TheWindowStartsHiddenAndStaysHiddenWhenOrderedInDirectly) {
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.launchHold());
  window.show();
  window.setVisible(true);
  test::flushEvents();
  EXPECT_FALSE(window.isVisible()) << "only the window manager's show() lifts the launch hold";
  EXPECT_FALSE(manager.isVisible());
}

TEST_F(WindowManagerTest, ShowHideAndShowAgainWorkNormallyAfterLaunch) {
  QSignalSpy visibility(&manager, &DesktopWindowManager::visibilityChanged);
  manager.show();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.launchHold());
  manager.hide();
  EXPECT_FALSE(window.isVisible());
  window.show();  // after launch, ordering in works as usual
  EXPECT_TRUE(manager.isVisible());
  window.close();
  EXPECT_FALSE(manager.isVisible());
  // An ASSERT, as the indexed reads below need four entries: manager show, manager hide, window
  // show and window close, in that order.
  ASSERT_EQ(visibility.count(), 4);
  EXPECT_EQ(visibility.at(0).at(0).toBool(), true);
  EXPECT_EQ(visibility.at(1).at(0).toBool(), false);
  EXPECT_EQ(visibility.at(2).at(0).toBool(), true);
  EXPECT_EQ(visibility.at(3).at(0).toBool(), false) << "a close by the user is reported too";
}

TEST_F(WindowManagerTest, TheFrameIsKeptWhenTheContentChanges) {
  window.setGeometry(100, 120, 1000, 700);
  const QRect before = window.geometry();
  manager.setRootWidget(new QLabel(QStringLiteral("uno")));
  EXPECT_EQ(window.geometry(), before);
  manager.show();
  test::flushEvents();
  // Read again once shown, since the window system may place the window differently from the
  // geometry requested while it was hidden.
  const QRect shown = window.geometry();
  auto* big = new QLabel(QStringLiteral("dos"));
  // Smaller than the 1000 by 700 window, so the new content gives the layout no reason to grow it.
  big->setMinimumSize(200, 100);
  manager.setRootWidget(big);
  test::flushEvents();
  EXPECT_EQ(window.geometry(), shown);
  EXPECT_EQ(window.centralWidget(), big);
}

TEST_F(WindowManagerTest, MaximiseAndFullScreenAreReportedOnce) {
  manager.show();
  test::flushEvents();
  QSignalSpy maximized(&manager, &DesktopWindowManager::maximizedChanged);
  QSignalSpy fullScreen(&manager, &DesktopWindowManager::fullScreenChanged);

  manager.maximize();
  ASSERT_TRUE(test::waitUntil([&] { return maximized.count() >= 1; }, 3000));
  EXPECT_TRUE(manager.isMaximized());
  EXPECT_TRUE(maximized.at(0).at(0).toBool());
  manager.maximize();
  // Gives a repeated signal time to arrive before the count is checked.
  test::flushEvents();
  EXPECT_EQ(maximized.count(), 1) << "no signal without a change";

  manager.setFullScreen(true);
  ASSERT_TRUE(test::waitUntil([&] { return fullScreen.count() >= 1; }, 3000));
  EXPECT_TRUE(manager.isFullScreen());
  manager.setFullScreen(false);
  ASSERT_TRUE(test::waitUntil([&] { return fullScreen.count() >= 2; }, 3000));
  EXPECT_FALSE(fullScreen.at(1).at(0).toBool());
  EXPECT_FALSE(manager.isFullScreen());

  manager.unmaximize();
  ASSERT_TRUE(test::waitUntil([&] { return !manager.isMaximized(); }, 3000));
  // Looks at the last signal rather than a fixed index, so the result does not depend on what the
  // full screen steps reported in between.
  EXPECT_FALSE(maximized.last().at(0).toBool());
}

TEST_F(WindowManagerTest, TitleAndFocus) {
  manager.setTitle(QStringLiteral("Morvia — Caja 1"));
  EXPECT_EQ(window.windowTitle(), "Morvia — Caja 1");
  manager.show();
  manager.focus();  // must not throw or show anything on its own
  EXPECT_TRUE(window.isVisible());
}

TEST(WindowManagerWithoutWindow, EveryCallIsHarmless) {
  // On the heap so that it can be deleted before the manager. The manager must notice this by
  // itself: window() turns null, commands do nothing and the state queries answer false.
  auto* window = new MainWindow;
  DesktopWindowManager manager(window);
  delete window;
  EXPECT_EQ(manager.window(), nullptr);
  manager.show();
  manager.hide();
  manager.focus();
  manager.maximize();
  manager.setFullScreen(true);
  manager.setTitle("x");
  manager.setRootWidget(nullptr);
  EXPECT_FALSE(manager.isVisible());
  EXPECT_FALSE(manager.isMaximized());
  EXPECT_FALSE(manager.isFullScreen());
}

}  // namespace
