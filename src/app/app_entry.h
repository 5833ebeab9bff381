#pragma once
#include "platform/platform_registry.h"

// Starts App inside a running QApplication with the given registry. The program
// calls it through the exported C entry point; tests call it in-process with a
// registry of fakes. Returns 0 when App started.
namespace morvia {
int startApp(platform::PlatformRegistry* registry, const QStringList& arguments);
}
