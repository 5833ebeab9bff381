#pragma once
// The role editor's choice of modules and pages, kept apart from the screen: which
// catalogue keys the role grants, which modules grant only some pages, the keys of the
// loaded role that the catalogue does not know, and the permission list a save sends.
#include "core/permissions/module_catalog.h"
#include "features/users/domain/user_entities.h"

#include <QtCore/QSet>

#include <optional>

namespace morvia {

class RoleAccess {
 public:
  // Starts from the role's permission keys, trimmed and lower-cased (empty ones
  // skipped): catalogue keys are granted (a section key makes its module partial),
  // the rest are kept aside.
  explicit RoleAccess(const QList<PermissionEntity>& permissions = {}, QList<ModuleDef> catalogue = appModules());

  const QList<ModuleDef>& catalogue() const { return catalogue_; }

  bool isOn(const QString& moduleKey) const { return granted_.contains(moduleKey); }
  bool isPartial(const QString& moduleKey) const { return partial_.contains(moduleKey); }
  bool isGranted(const QString& key) const { return granted_.contains(key); }
  // The granted section keys of the module, in the order they were granted.
  QStringList grantedSections(const QString& moduleKey) const;
  // On, with pages in the catalogue, "Solo algunas" chosen and no page granted.
  bool isInvalid(const QString& moduleKey) const;
  bool hasInvalid() const;

  // On grants the module with all its pages; off removes it and its pages.
  void switchModule(const QString& moduleKey, bool on);
  // "Solo algunas" grants the first page when none is granted; "Todas las páginas"
  // removes the granted pages.
  void choosePartial(const QString& moduleKey, bool partial);
  // Ticking grants the page and its module; unticking removes the page only.
  void tickSection(const QString& sectionKey, bool ticked);

  // What a save sends: each module that is on in catalogue order, followed by its
  // granted pages when partial; then the kept keys of modules the catalogue does not
  // know. Every permission has the operation "view".
  QList<PermissionEntity> permissionsToSave() const;

  // Why the role may not be saved as it stands, or none: an empty permission list
  // gives full access, so a role needs at least one module while the catalogue has any.
  std::optional<QString> saveRefusal() const;

 private:
  const ModuleDef* moduleOf(const QString& moduleKey) const;
  void removeSectionsOf(const QString& moduleKey);

  QList<ModuleDef> catalogue_;
  QStringList granted_;  // in the order granted
  QSet<QString> partial_;
  QStringList kept_;
};

// The card's summary of a role: "Todos los módulos" without permissions, else the
// number of modules ("1 módulo", "3 módulos") and, when it names pages, " · " and
// their number ("1 página", "2 páginas").
QString roleAccessSummary(const RoleEntity& role);

}  // namespace morvia
