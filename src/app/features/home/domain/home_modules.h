#pragma once
// The module cards of the home: which the user's permissions show, in which group, and
// where each card leads.
#include "core/permissions/app_map.h"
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
  QList<ModuleSection> sections;  // the kept sections of cards that list them; empty for the others
  bool opensFirstSection = false;
  bool operator==(const HomeModuleDef&) const = default;
};

struct HomeModuleGroups {
  QList<HomeModuleDef> operations;      // "OPERACIONES"
  QList<HomeModuleDef> administration;  // "ADMINISTRACIÓN"
};

// The cards the user may open, rebuilt from the permissions on every call, from the
// cards the features declare (their <feature>_map.h). A card that needs the developer
// tools ("Dev Tools", which ends the administration group) shows once they are unlocked,
// whatever the permissions.
HomeModuleGroups homeModuleGroups(const ModulePermissions& permissions, bool devToolsUnlocked);

// The route of a card without sections.
QString moduleCardDestination(const HomeModuleDef& card);
// Where tapping a card goes: the first kept section for cards that open it, else the
// card's own route.
QString openModuleDestination(const HomeModuleDef& card);

}  // namespace morvia
