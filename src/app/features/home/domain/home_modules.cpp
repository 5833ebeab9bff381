/*
 * Turns the declared cards into the home's two groups, in declaration order, and resolves the
 * route a tap leads to. How a card lands is settled while it is built, so openModuleDestination
 * needs nothing but the card.
 */
#include "features/home/domain/home_modules.h"

namespace morvia {

HomeModuleGroups homeModuleGroups(const ModulePermissions& p, bool devToolsUnlocked) {
  HomeModuleGroups groups;
  for (const HomeCardDecl& decl : appMap().cards) {
    if (decl.needsDevTools ? !devToolsUnlocked : !p.allowsModule(decl.key)) continue;
    HomeModuleDef card{decl.key, decl.icon, decl.title, decl.subtitle, decl.route, {}, false};
    switch (decl.landing) {
      case CardLanding::Route:
        break;
      case CardLanding::ModuleSections:
        card.sections = p.filterSections(moduleSections(decl.key));
        card.opensFirstSection = true;
        break;
      case CardLanding::FirstKeptSection: {
        const QList<ModuleSection> kept = p.filterSections(moduleSections(decl.key));
        // With no section kept, the card still shows and leads to the route it was declared with.
        if (!kept.isEmpty()) card.route = kept.first().route;
        break;
      }
    }
    (decl.group == HomeGroup::Operations ? groups.operations : groups.administration).append(card);
  }
  return groups;
}

QString moduleCardDestination(const HomeModuleDef& card) { return card.route; }

QString openModuleDestination(const HomeModuleDef& card) {
  // Filtering can leave the list empty; first() needs an element, so the card's own route is used.
  if (card.opensFirstSection) return card.sections.isEmpty() ? card.route : card.sections.first().route;
  return moduleCardDestination(card);
}

}  // namespace morvia
