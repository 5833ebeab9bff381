#include "app_entry.h"

// The one symbol the program resolves when it loads App.
extern "C" Q_DECL_EXPORT int morvia_app_start(morvia::platform::PlatformRegistry* registry, int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return morvia::startApp(registry, arguments);
}
