#pragma once
#include "core/providers/scope.h"
#include "core/providers/stand_in.h"
#include "core/router/app_router.h"

namespace morvia {

// The router for the life of the process. The root feature binds it (its redirect follows
// the session, the terminal's enrolment and the permissions); the pages of every feature
// navigate with it.
inline const Provider<AppRouter> routerProvider{
    [](Scope&) { return boundByFeature<AppRouter>("routerProvider", "root"); }, "routerProvider"};

}  // namespace morvia
