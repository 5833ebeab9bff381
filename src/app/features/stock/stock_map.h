/*
 * Describes the stock area to the app as data: three section routes, one page route for a single
 * count, and the entries that the catalog module lists for the three sections.
 */
#pragma once
// The stock, counts and movements sections of the products module.
#include "core/permissions/app_map.h"

namespace morvia {

// The page names must equal the keys used in registerStockFeature, or a route names a page nobody
// registered. The ":countId" part is likewise read there by that name, so rename both together.
inline FeatureMap stockFeatureMap() {
  return {
      {
          sectionRoute("/catalog/stock", "StockPage", "Productos", "catalog", "Stock", "catalog.stock"),
          sectionRoute("/catalog/counts", "StockCountsPage", "Productos", "catalog", "Inventarios", "catalog.counts"),
          sectionRoute("/catalog/movements", "StockMovementsPage", "Productos", "catalog", "Movimientos",
                       "catalog.movements"),
          pageRoute("/catalog/counts/:countId", "StockCountPage", "Inventario", "catalog.counts"),
      },
      {},
      {
          sectionDecl("catalog", 40,
                      moduleSection("Stock", "warehouse", "/catalog/stock", "catalog.stock", "Cuánto hay en esta sucursal")),
          sectionDecl("catalog", 50,
                      moduleSection("Inventarios", "checklist", "/catalog/counts", "catalog.counts",
                                    "Contar y corregir el stock")),
          sectionDecl("catalog", 60,
                      moduleSection("Movimientos", "swap_horiz", "/catalog/movements", "catalog.movements",
                                    "Qué entró y salió, y cuándo")),
      },
      {},
  };
}

}  // namespace morvia
