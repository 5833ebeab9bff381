#pragma once
// The program's platform services in the scope: the registry itself, and the preference
// store, the secure store and the device information that the core and the device
// feature read through their own providers.
#include "core/providers/scope.h"

namespace morvia::platform {
class PlatformRegistry;
}

namespace morvia {

// Start-up calls it once, before the features register. The registry must outlive the
// scope's values (the program keeps it until its event loop has ended).
void bindPlatformServices(Scope& scope, platform::PlatformRegistry* registry);

}  // namespace morvia
