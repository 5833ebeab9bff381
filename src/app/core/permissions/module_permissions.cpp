/*
 * Decides whether a set of granted keys opens a module or a section. Keys are normalized when
 * stored and again when asked for, so case and outer spaces do not matter to the checks. The empty
 * set doubles as the unrestricted state, which the checks test before looking up a key.
 */
#include "core/permissions/module_permissions.h"

namespace morvia {

namespace {
QString normalizeKey(const QString& key) { return key.trimmed().toLower(); }
}  // namespace

ModulePermissions ModulePermissions::fromKeys(const QStringList& keys) {
  ModulePermissions p;
  for (const QString& k : keys) {
    const QString n = normalizeKey(k);
    if (!n.isEmpty()) p.keys_.insert(n);
  }
  // A list of nothing but blank keys ends up here too.
  if (p.keys_.isEmpty()) return unrestricted();
  return p;
}

const ModulePermissions& ModulePermissions::unrestricted() {
  static const ModulePermissions value;
  return value;
}

bool ModulePermissions::allowsModule(const QString& moduleKey) const {
  return isUnrestricted() || keys_.contains(normalizeKey(moduleKey));
}

bool ModulePermissions::allowsSection(const QString& sectionKey) const {
  if (isUnrestricted()) return true;
  const QString key = normalizeKey(sectionKey);
  const QString module = permissionModuleOf(key);
  // A section key does not grant its module: "catalog.products" without "catalog" opens nothing.
  if (!allowsModule(module)) return false;
  // With "catalog" and "catalog.products" granted, "catalog.brands" is denied; with "catalog"
  // alone both sections open.
  if (!markedSectionsOf(module).isEmpty()) return keys_.contains(key);
  return true;
}

bool ModulePermissions::allows(const QString& key) const {
  return isSectionPermission(key) ? allowsSection(key) : allowsModule(key);
}

QSet<QString> ModulePermissions::markedSectionsOf(const QString& moduleKey) const {
  // The point keeps "catalog" from matching keys of a longer name such as "catalogs.list".
  const QString prefix = normalizeKey(moduleKey) + QLatin1Char('.');
  QSet<QString> marked;
  for (const QString& k : keys_)
    if (k.startsWith(prefix)) marked.insert(k);
  return marked;
}

QString permissionModuleOf(const QString& key) {
  const qsizetype dot = key.indexOf(QLatin1Char('.'));
  return dot < 0 ? key : key.left(dot);
}

bool isSectionPermission(const QString& key) { return key.contains(QLatin1Char('.')); }

// Compares keys exactly as given, without normalizing them.
QSet<QString> canonicalizePermissionKeys(const QSet<QString>& keys) {
  QSet<QString> result;
  for (const QString& k : keys) {
    if (!isSectionPermission(k) || keys.contains(permissionModuleOf(k))) result.insert(k);
  }
  return result;
}

}  // namespace morvia
