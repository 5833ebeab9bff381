#pragma once
#include "core/permissions/module_permissions_provider.h"
#include "core/router/app_router.h"
#include "core/session/session_provider.h"
#include "features/device/presentation/providers/device_info_provider.h"

namespace morvia {

// The router for the life of the process: it starts at "/login" and re-runs its
// redirect whenever the session or the terminal's enrolment changes.
std::shared_ptr<AppRouter> makeAppRouter(Scope& scope);
inline const Provider<AppRouter> routerProvider{makeAppRouter, "routerProvider"};

}  // namespace morvia
