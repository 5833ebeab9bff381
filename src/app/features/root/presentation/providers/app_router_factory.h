#pragma once
#include "core/permissions/module_permissions_provider.h"
#include "core/router/router_provider.h"
#include "core/session/session_provider.h"
#include "features/device/presentation/providers/device_info_provider.h"

namespace morvia {

// Builds the router for the life of the process over every feature's routes (the app
// map): it starts at "/login" and re-runs its redirect whenever the session, the
// terminal's enrolment or the developer tools' unlock changes. The root feature binds
// routerProvider (core/router/router_provider.h) to it.
std::shared_ptr<AppRouter> makeAppRouter(Scope& scope);

}  // namespace morvia
