#pragma once
// The home, open to every signed-in user.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap homeFeatureMap() {
  return {{pageRoute("/home", "HomePage", "Inicio")}, {}, {}, {}};
}

}  // namespace morvia
