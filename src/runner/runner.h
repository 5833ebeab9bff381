#pragma once
#include <QtCore/QString>

namespace morvia::platform {
class PlatformRegistry;
}

namespace morvia::runner {

class MainWindow;

// Registers the sixteen desktop services, in their fixed order, into `registry`.
void registerPlatformServices(platform::PlatformRegistry* registry, MainWindow* window);

// Loads App (beside the program first, then by plain name) and calls its entry point.
// On failure returns a non-zero status and fills `error` with the reason.
int loadAndStartApp(platform::PlatformRegistry* registry, int argc, char** argv, QString* error);

// The whole program: application object, hidden window, services, App, event loop.
int runProgram(int argc, char** argv);

}  // namespace morvia::runner
