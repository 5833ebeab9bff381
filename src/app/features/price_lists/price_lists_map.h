/*
 * Declares the routes of the price-list pages and their entry in the "catalog" section.
 */
#pragma once
// The prices section of the products module.
#include "core/permissions/app_map.h"

namespace morvia {

// The second argument of each route has to match a name added in registerPriceListsFeature(), and
// the ":id" segment is the parameter its editor factory reads.
inline FeatureMap priceListsFeatureMap() {
  return {
      {
          sectionRoute("/catalog/prices", "PriceListsPage", "Productos", "catalog", "Precios", "catalog.prices"),
          pageRoute("/catalog/prices/new", "PriceListEditorPage.new", "Nueva lista de precios", "catalog.prices"),
          pageRoute("/catalog/prices/:id", "PriceListEditorPage", "Lista de precios", "catalog.prices"),
      },
      {},
      {sectionDecl("catalog", 30,
                   moduleSection("Precios", "sell", "/catalog/prices", "catalog.prices", "Precios distintos por sucursal"))},
      {},
  };
}

}  // namespace morvia
