#pragma once
#include "core/permissions/module_permissions_provider.h"
#include "core/router/router_provider.h"
#include "core/session/session_provider.h"
#include "features/device/presentation/providers/device_info_provider.h"

namespace morvia {

// The router for the life of the process: it starts at "/login" and re-runs its
// redirect whenever the session or the terminal's enrolment changes. The root feature
// binds routerProvider to it.
std::shared_ptr<AppRouter> makeAppRouter(Scope& scope);

}  // namespace morvia
