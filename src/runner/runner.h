#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>

namespace morvia::platform {
class PlatformRegistry;
}

namespace morvia::runner {

class MainWindow;

// What tests may change of the desktop services; the program uses the defaults.
struct DesktopServiceOptions {
  QString preferencesPath;                           // empty: <config>/<Org>/<App>.conf
  std::chrono::milliseconds keychainLimit{5000};     // per keychain job
  QString keychainService;                           // empty: "<Org>/<App>"
  QStringList machineIdPaths;                        // empty: the system's machine-id files
};

// Registers the sixteen desktop services, in their fixed order
// (platform::service::registrationOrder), into `registry`. Nothing touches the disk, the
// keychain or the session bus until App first uses the service.
void registerPlatformServices(platform::PlatformRegistry* registry, MainWindow* window,
                              const DesktopServiceOptions& options = {});

// Loads App (beside the program first, then by plain name) and calls its entry point.
// On failure returns a non-zero status and fills `error` with the reason.
int loadAndStartApp(platform::PlatformRegistry* registry, int argc, char** argv, QString* error);

// The whole program: application object, hidden window, services, App, event loop.
// Returns the event loop's result, or App's failure status without entering the loop.
int runProgram(int argc, char** argv);

}  // namespace morvia::runner
