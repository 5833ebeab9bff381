/*
 * Declares what the commitments module adds to the app map: two routes, one module with two
 * sections, and a home card. The entries refer to each other by plain strings, so the paths, the
 * module id and the keys such as "commitments.calendar" must be spelled alike in the routes, the
 * sections and the card.
 */
#pragma once
// The commitments module: the calendar and the payables, and the home card.
#include "core/permissions/app_map.h"

namespace morvia {

// The page names in the routes are the ones registerCommitmentsFeature adds to the page registry;
// rename them in both places together.
inline FeatureMap commitmentsFeatureMap() {
  return {
      {
          sectionRoute("/commitments", "CommitmentsCalendarPage", "Compromisos", "commitments", "Calendario",
                       "commitments.calendar"),
          sectionRoute("/commitments/payables", "CommitmentsPayablesPage", "Compromisos", "commitments", "Por pagar",
                       "commitments.payables"),
      },
      {moduleDecl("commitments", "Compromisos", 50)},
      {
          sectionDecl("commitments", 10,
                      moduleSection("Calendario", "event_note", "/commitments", "commitments.calendar",
                                    "Qué vence y cuándo")),
          sectionDecl("commitments", 20,
                      moduleSection("Por pagar", "request_quote", "/commitments/payables", "commitments.payables",
                                    "Cuánto debo y a quién")),
      },
      {homeCard("commitments", "event_note", "Compromisos", "Vencimientos y cuentas por pagar", "/commitments",
                HomeGroup::Operations, 50, CardLanding::ModuleSections)},
  };
}

}  // namespace morvia
