// Test main: a Qt application object (offscreen for GUI suites), then GoogleTest.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <cstdio>
#include <cstdlib>

#ifdef MORVIA_TEST_GUI
#include <QtWidgets/QApplication>
using TestApplication = QApplication;
#else
#include <QtCore/QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Keep every suite away from the user's real folders.
  QStandardPaths::setTestModeEnabled(true);
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) QDir().mkpath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
  TestApplication app(argc, argv);
  TestApplication::setOrganizationName(QStringLiteral("MorviaTest"));
  TestApplication::setApplicationName(QStringLiteral("MorviaTest"));
  const int result = RUN_ALL_TESTS();
  // The result is final (and any XML report written) here. The process ends without the
  // exit handlers: a loopback server's or channel's last gRPC worker threads can still be
  // finishing, and gRPC's static teardown aborts when it meets one of them, turning a
  // passed suite into a crash.
  std::fflush(nullptr);
  std::_Exit(result);
}
