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

// Every module in menu order, with its sections in menu order: the modules and sections
// the features declare, gathered into the app map (core/permissions/app_map.h). The
// module pages, the settings tabs, the home and the guards all read these lists, so
// they agree.
QList<ModuleDef> appModules();
std::optional<ModuleDef> moduleDefFor(const QString& moduleKey);
// The sections of a module in menu order; none for an unknown module.
QList<ModuleSection> moduleSections(const QString& moduleKey);
// Every module key followed by its section keys, in catalogue order (for the role editor).
QStringList allKnownPermissionKeys();

}  // namespace morvia
