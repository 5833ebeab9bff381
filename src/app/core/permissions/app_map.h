#pragma once
// The app map: the routes, the modules with their menu sections and the home cards of
// every feature. Each feature declares its part in its own folder
// (features/<f>/<f>_map.h, an inline `<f>FeatureMap()`); CMake writes the list that
// gathers them (feature_maps.cpp in the build tree), like the list of registrations.
#include "core/permissions/module_catalog.h"
#include "core/router/route_table.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

namespace morvia {

// A route a feature declares: where it leads, and the permission key that guards it
// (empty for a route open to every signed-in user).
struct FeatureRoute {
  RouteDef route;
  QString permission;
};

// A module a feature opens: its key ("catalog"), its name and its place in the menu.
// Several features may add sections to one module; one of them declares it.
struct ModuleDecl {
  QString key;
  QString label;
  int order = 0;
};

// A section a feature adds to a module, at `order` among the module's sections.
struct SectionDecl {
  QString moduleKey;
  int order = 0;
  ModuleSection section;
};

enum class HomeGroup { Operations, Administration };  // "OPERACIONES", "ADMINISTRACIÓN"

// Where a home card leads.
enum class CardLanding {
  Route,             // its own route ("/pos")
  ModuleSections,    // its module's first section the user keeps; the card lists them
  FirstKeptSection,  // its module's first kept section, else its own route (the settings)
};

// A card of the home, shown when the user may open its module (`key`), or, for a card
// that needs the developer tools, once they are unlocked whatever the permissions.
struct HomeCardDecl {
  QString key;
  QString icon;  // a Material symbol name
  QString title;
  QString subtitle;
  QString route;
  HomeGroup group = HomeGroup::Operations;
  int order = 0;
  CardLanding landing = CardLanding::Route;
  bool needsDevTools = false;
};

// What one feature declares.
struct FeatureMap {
  QList<FeatureRoute> routes;
  QList<ModuleDecl> modules;
  QList<SectionDecl> sections;
  QList<HomeCardDecl> cards;
};

// Every feature's part as one map: routes sorted by pattern, modules and their sections
// in menu order, cards by group and order. The order of `parts` does not matter.
struct AppMap {
  QList<RouteDef> routes;
  QList<ModuleDef> modules;
  QList<HomeCardDecl> cards;
  QHash<QString, QString> permissionOf;  // route pattern -> its permission key (empty: open)
};
AppMap gatherAppMap(const QList<FeatureMap>& parts);

// The routes of several features as one table, sorted by pattern: the same table
// whatever order the features come in.
QList<RouteDef> gatherRoutes(const QList<QList<RouteDef>>& parts);

// The program's map, gathered once from the features' declarations.
const AppMap& appMap();

// Helpers for the features' declarations.
// A page of its own ("/catalog/new"), opened over the page below.
inline FeatureRoute pageRoute(const char* pattern, const char* pageId, const char* title, const char* permission = "",
                              PageKind kind = PageKind::Default) {
  return {RouteDef{QString::fromLatin1(pattern), QString::fromLatin1(pageId), kind, RouteFrame::None, {}, {},
                   QString::fromUtf8(title)},
          QString::fromUtf8(permission)};
}
// A section of a module, shown in the module's frame with the module's sections beside it.
inline FeatureRoute sectionRoute(const char* pattern, const char* pageId, const char* frameTitle, const char* moduleKey,
                                 const char* title, const char* permission) {
  return {RouteDef{QString::fromLatin1(pattern), QString::fromLatin1(pageId), PageKind::Fade, RouteFrame::Module,
                   QString::fromUtf8(frameTitle), QString::fromLatin1(moduleKey), QString::fromUtf8(title)},
          QString::fromUtf8(permission)};
}
// A tab of the settings, shown in the settings frame.
inline FeatureRoute settingsRoute(const char* pattern, const char* pageId, const char* title, const char* permission) {
  return {RouteDef{QString::fromLatin1(pattern), QString::fromLatin1(pageId), PageKind::Fade, RouteFrame::Settings,
                   QStringLiteral("Configuración"), QStringLiteral("settings"), QString::fromUtf8(title)},
          QString::fromUtf8(permission)};
}
inline ModuleSection moduleSection(const char* label, const char* icon, const char* route, const char* key,
                                   const char* description) {
  return ModuleSection{QString::fromUtf8(label), QString::fromUtf8(icon), QString::fromUtf8(route),
                       QString::fromUtf8(key), QString::fromUtf8(description)};
}
inline SectionDecl sectionDecl(const char* moduleKey, int order, ModuleSection section, const char* group = nullptr) {
  if (group) section.group = QString::fromUtf8(group);
  return SectionDecl{QString::fromLatin1(moduleKey), order, std::move(section)};
}
inline ModuleDecl moduleDecl(const char* key, const char* label, int order) {
  return ModuleDecl{QString::fromLatin1(key), QString::fromUtf8(label), order};
}
inline HomeCardDecl homeCard(const char* key, const char* icon, const char* title, const char* subtitle,
                             const char* route, HomeGroup group, int order, CardLanding landing = CardLanding::Route,
                             bool needsDevTools = false) {
  return HomeCardDecl{QString::fromLatin1(key), QString::fromLatin1(icon), QString::fromUtf8(title),
                      QString::fromUtf8(subtitle), QString::fromLatin1(route), group, order, landing, needsDevTools};
}

}  // namespace morvia
