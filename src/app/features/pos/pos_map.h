#pragma once
// The sale screen: the "pos" module and its home card.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap posFeatureMap() {
  return {
      {pageRoute("/pos", "PosEntryPage", "Punto de Venta", "pos")},
      {moduleDecl("pos", "Punto de Venta", 10)},
      {},
      {homeCard("pos", "point_of_sale", "Punto de Venta", "Carrito y cobro", "/pos", HomeGroup::Operations, 10)},
  };
}

}  // namespace morvia
