#pragma once
// A product's page, open to every user while the rest of the catalogue is guarded.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap productDetailFeatureMap() {
  return {{pageRoute("/catalog/:id", "ProductDetailLoader", "Producto")}, {}, {}, {}};
}

}  // namespace morvia
