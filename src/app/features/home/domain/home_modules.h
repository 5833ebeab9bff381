#pragma once
// The module cards of the home: which the user's permissions show, in which group, and
// where each card leads.
#include "core/permissions/module_catalog.h"
#include "core/permissions/module_permissions.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace morvia {

struct HomeModuleDef {
  QString key;
  QString icon;  // a Material symbol name
  QString title;
  QString subtitle;
  QString route;
  QList<ModuleSection> sections;  // the kept sections; empty for "pos", "settings", "dev"
  bool opensFirstSection = false;
  bool operator==(const HomeModuleDef&) const = default;
};

struct HomeModuleGroups {
  QList<HomeModuleDef> operations;      // "OPERACIONES"
  QList<HomeModuleDef> administration;  // "ADMINISTRACIÓN"
};

// Each module's section list passed through the user's permissions.
QList<ModuleSection> productsSectionsForHome(const ModulePermissions& permissions);
QList<ModuleSection> salesSectionsForHome(const ModulePermissions& permissions);
QList<ModuleSection> purchasesSectionsForHome(const ModulePermissions& permissions);
QList<ModuleSection> commitmentsSectionsForHome(const ModulePermissions& permissions);
QList<ModuleSection> usersSectionsForHome(const ModulePermissions& permissions);

// The first settings section the user keeps, or "/settings" when they keep none.
QString settingsLandingRoute(const ModulePermissions& permissions);

// The cards the user may open, rebuilt from the permissions on every call. "Dev Tools"
// ends the administration group once the developer tools are unlocked, whatever the
// permissions.
HomeModuleGroups homeModuleGroups(const ModulePermissions& permissions, bool devToolsUnlocked);

// The route of a card without sections.
QString moduleCardDestination(const HomeModuleDef& card);
// Where tapping a card goes: the first kept section for cards that open it, else the
// card's own route.
QString openModuleDestination(const HomeModuleDef& card);

}  // namespace morvia
