#pragma once
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace morvia {

// One section of a module: what the home dashboard and the module pages list.
// `icon` is the name of a Material symbol; the widgets layer draws it.
struct ModuleSection {
  QString label;
  QString icon;
  QString route;
  QString permissionKey;
  QString description;
  // The menu heading the section is listed under; none for modules without groups.
  std::optional<QString> group = std::nullopt;
  bool operator==(const ModuleSection&) const = default;
};

// A module of the catalogue. Modules have no route of their own.
struct ModuleDef {
  QString key;
  QString label;
  QList<ModuleSection> sections;
  bool operator==(const ModuleDef&) const = default;
};

// The section lists of the modules, each a new list in display order. The module
// pages and the settings tabs use the same lists, so the guards and the menus agree.
QList<ModuleSection> productsModuleSections();
QList<ModuleSection> salesModuleSections();
QList<ModuleSection> purchasesModuleSections();
QList<ModuleSection> commitmentsModuleSections();
QList<ModuleSection> usersModuleSections();
QList<ModuleSection> settingsPermissionSections();

// Every module in menu order; built anew on each call.
QList<ModuleDef> appModules();
std::optional<ModuleDef> moduleDefFor(const QString& moduleKey);
// Every module key followed by its section keys, in catalogue order (for the role editor).
QStringList allKnownPermissionKeys();

}  // namespace morvia
