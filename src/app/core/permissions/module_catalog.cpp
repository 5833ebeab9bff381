/*
 * Answers lookups by module key from the gathered app map, keeping no state of its own, so results
 * follow that map's order.
 */
#include "core/permissions/module_catalog.h"

#include "core/permissions/app_map.h"

namespace morvia {

QList<ModuleDef> appModules() { return appMap().modules; }

std::optional<ModuleDef> moduleDefFor(const QString& moduleKey) {
  for (const ModuleDef& m : appMap().modules)
    if (m.key == moduleKey) return m;
  return std::nullopt;
}

QList<ModuleSection> moduleSections(const QString& moduleKey) {
  const auto module = moduleDefFor(moduleKey);
  return module ? module->sections : QList<ModuleSection>();
}

QStringList allKnownPermissionKeys() {
  QStringList keys;
  for (const ModuleDef& m : appMap().modules) {
    // A key stays at its first place, so a section that shares its module's key, or another
    // section's, is not listed twice.
    if (!keys.contains(m.key)) keys.append(m.key);
    for (const ModuleSection& s : m.sections)
      if (!keys.contains(s.permissionKey)) keys.append(s.permissionKey);
  }
  return keys;
}

}  // namespace morvia
