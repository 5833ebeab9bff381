#include "app_entry.h"

// The one symbol the program resolves when it loads App.
extern "C" Q_DECL_EXPORT int morvia_app_start(morvia::platform::PlatformRegistry* registry, int argc, char** argv) {
  QStringList arguments;
  // The program's own name is not an argument.
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return morvia::startApp(registry, arguments);
}
