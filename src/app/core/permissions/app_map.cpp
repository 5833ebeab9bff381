/*
 * Merges the parts the features declare into one map that the menu, the home and the route checks
 * can read. Everything is first collected flat, then sorted, and only then are sections attached
 * to their modules, so each module's sections come out already ordered.
 */
#include "core/permissions/app_map.h"

#include <algorithm>

namespace morvia {

QList<RouteDef> gatherRoutes(const QList<QList<RouteDef>>& parts) {
  QList<RouteDef> routes;
  for (const QList<RouteDef>& part : parts) routes.append(part);
  std::stable_sort(routes.begin(), routes.end(),
                   [](const RouteDef& a, const RouteDef& b) { return a.pattern < b.pattern; });
  return routes;
}

AppMap gatherAppMap(const QList<FeatureMap>& parts) {
  AppMap map;
  QList<QList<RouteDef>> routes;
  QList<ModuleDecl> modules;
  QList<SectionDecl> sections;
  for (const FeatureMap& part : parts) {
    QList<RouteDef> own;
    for (const FeatureRoute& r : part.routes) {
      own.append(r.route);
      // Keyed by the exact pattern text; inserting a pattern again replaces its earlier
      // permission.
      map.permissionOf.insert(r.route.pattern, r.permission);
    }
    routes.append(own);
    modules.append(part.modules);
    sections.append(part.sections);
    map.cards.append(part.cards);
  }
  map.routes = gatherRoutes(routes);

  // Ties (which a declaration should not leave) are broken by key, so the menu never
  // follows the order the features happen to be listed in.
  std::sort(modules.begin(), modules.end(), [](const ModuleDecl& a, const ModuleDecl& b) {
    return a.order != b.order ? a.order < b.order : a.key < b.key;
  });
  std::sort(sections.begin(), sections.end(), [](const SectionDecl& a, const SectionDecl& b) {
    return a.order != b.order ? a.order < b.order : a.section.route < b.section.route;
  });
  for (const ModuleDecl& m : modules) {
    // The list is sorted by now, so the declaration with the lowest order gives the label and the
    // place: "catalog" declared at 10 and at 30 appears once, at 10.
    if (std::any_of(map.modules.cbegin(), map.modules.cend(), [&](const ModuleDef& d) { return d.key == m.key; }))
      continue;
    ModuleDef def{m.key, m.label, {}};
    // A section whose module key nobody declares matches no module and is left out.
    for (const SectionDecl& s : sections)
      if (s.moduleKey == m.key) def.sections.append(s.section);
    map.modules.append(def);
  }
  std::sort(map.cards.begin(), map.cards.end(), [](const HomeCardDecl& a, const HomeCardDecl& b) {
    if (a.group != b.group) return a.group < b.group;
    return a.order != b.order ? a.order < b.order : a.key < b.key;
  });
  return map;
}

const QList<RouteDef>& appRoutes() { return appMap().routes; }

}  // namespace morvia
