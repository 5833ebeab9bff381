// Test main: a Qt application object (offscreen for GUI suites), then GoogleTest.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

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
  return RUN_ALL_TESTS();
}
