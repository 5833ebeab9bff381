/*
 * Holds a role's access as dotted permission keys that the editor changes one choice at a time and
 * a save flattens into a permission list. The constructor sorts the loaded keys into granted_,
 * partial_ and kept_; switchModule, choosePartial and tickSection then change only the first two,
 * and permissionsToSave reads all three. A module is on when its own key is granted, and partial_
 * decides whether its section keys count when saving.
 */
#include "features/users/domain/role_access.h"
#include "core/utils/number_text.h"

#include "core/permissions/module_permissions.h"

namespace morvia {

RoleAccess::RoleAccess(const QList<PermissionEntity>& permissions, QList<ModuleDef> catalogue)
    : catalogue_(std::move(catalogue)) {
  // Built from catalogue_, since the parameter has already been moved from.
  QSet<QString> known;
  for (const ModuleDef& m : catalogue_) {
    known.insert(m.key);
    for (const ModuleSection& s : m.sections) known.insert(s.permissionKey);
  }
  for (const PermissionEntity& p : permissions) {
    const QString key = p.module.trimmed().toLower();
    if (key.isEmpty()) continue;
    if (known.contains(key)) {
      if (!granted_.contains(key)) granted_.append(key);
      if (isSectionPermission(key)) partial_.insert(permissionModuleOf(key));
    } else if (!kept_.contains(key)) {
      kept_.append(key);
    }
  }
}

const ModuleDef* RoleAccess::moduleOf(const QString& moduleKey) const {
  for (const ModuleDef& m : catalogue_)
    if (m.key == moduleKey) return &m;
  return nullptr;
}

QStringList RoleAccess::grantedSections(const QString& moduleKey) const {
  // The dot keeps the module's own key out and stops "catalog" from matching a key such as
  // "catalogs.x".
  const QString prefix = moduleKey + QLatin1Char('.');
  QStringList sections;
  for (const QString& key : granted_)
    if (key.startsWith(prefix)) sections.append(key);
  return sections;
}

bool RoleAccess::isInvalid(const QString& moduleKey) const {
  const ModuleDef* m = moduleOf(moduleKey);
  // Unticking the last page leads here: tickSection leaves the module's key and partial_ alone, so
  // the module stays on and partial with no page.
  return m && isOn(moduleKey) && !m->sections.isEmpty() && isPartial(moduleKey) && grantedSections(moduleKey).isEmpty();
}

bool RoleAccess::hasInvalid() const {
  for (const ModuleDef& m : catalogue_)
    if (isInvalid(m.key)) return true;
  return false;
}

void RoleAccess::removeSectionsOf(const QString& moduleKey) {
  const QString prefix = moduleKey + QLatin1Char('.');
  granted_.removeIf([&](const QString& key) { return key.startsWith(prefix); });
}

void RoleAccess::switchModule(const QString& moduleKey, bool on) {
  if (on) {
    if (!granted_.contains(moduleKey)) granted_.append(moduleKey);
  } else {
    granted_.removeAll(moduleKey);
    removeSectionsOf(moduleKey);
  }
  // Cleared both ways, so a module switched off and on again grants all its pages, not the earlier
  // selection.
  partial_.remove(moduleKey);
}

void RoleAccess::choosePartial(const QString& moduleKey, bool partial) {
  if (!partial) {
    partial_.remove(moduleKey);
    removeSectionsOf(moduleKey);
    return;
  }
  partial_.insert(moduleKey);
  const ModuleDef* m = moduleOf(moduleKey);
  // Granting the first page keeps a fresh choice from being invalid at once; pages already granted
  // stay as they are.
  if (m && !m->sections.isEmpty() && grantedSections(moduleKey).isEmpty())
    granted_.append(m->sections.first().permissionKey);
}

void RoleAccess::tickSection(const QString& sectionKey, bool ticked) {
  if (!ticked) {
    granted_.removeAll(sectionKey);
    return;
  }
  if (!granted_.contains(sectionKey)) granted_.append(sectionKey);
  const QString moduleKey = permissionModuleOf(sectionKey);
  if (!granted_.contains(moduleKey)) granted_.append(moduleKey);
}

QList<PermissionEntity> RoleAccess::permissionsToSave() const {
  QStringList keys;
  for (const ModuleDef& m : catalogue_) {
    if (!isOn(m.key)) continue;
    keys.append(m.key);
    // The module key alone stands for all pages, so section keys go out only when partial:
    // "catalog" with "catalog.products" ticked sends both, in that order.
    if (isPartial(m.key)) keys.append(grantedSections(m.key));
  }
  // Kept keys under a catalogue module are dropped: the editor decides that module.
  for (const QString& key : kept_)
    if (!moduleOf(permissionModuleOf(key))) keys.append(key);
  QList<PermissionEntity> permissions;
  for (const QString& key : keys) permissions.append(PermissionEntity{key, QStringLiteral("view")});
  return permissions;
}

std::optional<QString> RoleAccess::saveRefusal() const {
  if (!catalogue_.isEmpty() && permissionsToSave().isEmpty()) return QStringLiteral("Elige al menos un módulo.");
  return std::nullopt;
}

QString roleAccessSummary(const RoleEntity& role) {
  QSet<QString> modules;
  int pages = 0;
  for (const PermissionEntity& p : role.permissions) {
    // "catalog" and "catalog.products" fall into one module, so together they read "1 módulo · 1
    // página".
    modules.insert(permissionModuleOf(p.module));
    if (p.module.contains(QLatin1Char('.'))) ++pages;
  }
  if (modules.isEmpty()) return QStringLiteral("Todos los módulos");
  QString summary = countText(modules.size(), QStringLiteral("módulo"), QStringLiteral("módulos"));
  if (pages > 0) summary += QStringLiteral(" · ") + countText(pages, QStringLiteral("página"), QStringLiteral("páginas"));
  return summary;
}

}  // namespace morvia
