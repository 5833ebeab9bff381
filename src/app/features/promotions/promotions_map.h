/*
 * Describes the promotions page to the app map as one route and one entry in the "sales" section,
 * both with the key "sales.promotions".
 */
#pragma once
// The promotions section of the sales module.
#include "core/permissions/app_map.h"

namespace morvia {

// "PromotionsPage" must match the name that registerPromotionsFeature adds.
inline FeatureMap promotionsFeatureMap() {
  return {
      {sectionRoute("/sales/promotions", "PromotionsPage", "Ventas", "sales", "Promociones", "sales.promotions")},
      {},
      {sectionDecl("sales", 30,
                   moduleSection("Promociones", "local_offer", "/sales/promotions", "sales.promotions",
                                 "Descuentos automáticos en la caja"))},
      {},
  };
}

}  // namespace morvia
