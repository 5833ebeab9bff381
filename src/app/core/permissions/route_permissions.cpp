/*
 * Turns a route's declared permission into a decision for the router: stay, or go to a route the
 * user can be sent to instead.
 */
#include "core/permissions/route_permissions.h"

#include "core/permissions/app_map.h"
#include "core/permissions/module_catalog.h"

namespace morvia {

namespace {
const QString kHome = QStringLiteral("/home");
}  // namespace

std::optional<QString> permissionForRoute(const QString& pattern) {
  // Each route carries its key, declared by its feature beside the route itself.
  const QString key = appMap().permissionOf.value(pattern);
  if (key.isEmpty()) return std::nullopt;
  return key;
}

QString permissionFallbackRoute(const ModulePermissions& permissions, const QString& deniedKey) {
  const QString module = permissionModuleOf(deniedKey);
  if (!permissions.allowsModule(module)) return kHome;
  const auto def = moduleDefFor(module);
  if (!def || def->sections.isEmpty()) return kHome;
  // The filter gives back the full list when nothing in it is allowed, so first() has an element,
  // though it may then be a denied section.
  return permissions.filterSections(def->sections).first().route;
}

std::optional<QString> permissionRedirect(const ModulePermissions& permissions, const QString& pattern,
                                          const QString& location) {
  const auto key = permissionForRoute(pattern);
  if (!key || permissions.allows(*key)) return std::nullopt;
  const QString fallback = permissionFallbackRoute(permissions, *key);
  // That denied section can be the very page being opened, hence the comparison with the location.
  return fallback == location ? kHome : fallback;
}

}  // namespace morvia
