#pragma once
// The sales module ("sales"): its reports section and the home card.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap reportsFeatureMap() {
  return {
      {sectionRoute("/sales", "SalesPage", "Ventas", "sales", "Reportes", "sales.reports")},
      {moduleDecl("sales", "Ventas", 30)},
      {sectionDecl("sales", 10, moduleSection("Reportes", "insights", "/sales", "sales.reports", "Cómo va el negocio"))},
      {homeCard("sales", "insights", "Ventas", "Reportes, clientes y promociones", "/sales", HomeGroup::Operations, 30,
                CardLanding::ModuleSections)},
  };
}

}  // namespace morvia
