#pragma once
// The offscreen widget application of a benchmark that builds pages, made once, with the
// program's style sheet: every widget made is polished against it, as in the program.
#include "core/theme/app_theme.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

namespace morvia::bench {

inline QApplication& widgetsApp() {
  static int argc = 1;
  static char name[] = "morvia_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* app = new QApplication(argc, argv);
    applyAppTheme(AppTheme::light());
    return app;
  }();
  return *instance;
}

}  // namespace morvia::bench
