#pragma once
#include "core/permissions/module_permissions.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

// The permission key that guards a route pattern of the router, or none when the
// route is open (also for patterns the table does not know, and the empty pattern).
std::optional<QString> permissionForRoute(const QString& pattern);

// Where to send a user who may not open `deniedKey`: the first section of its module
// that they may open, or "/home" when the module is not granted or has no sections.
QString permissionFallbackRoute(const ModulePermissions& permissions, const QString& deniedKey);

// Run by the router on every navigation: none when the route may be shown, else the
// location to go to. A fallback that is the location itself leads to "/home", so a
// denied route never redirects to itself.
std::optional<QString> permissionRedirect(const ModulePermissions& permissions, const QString& pattern,
                                          const QString& location);

}  // namespace morvia
