#pragma once
// The sign-in page, open to everyone.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap authFeatureMap() {
  return {{pageRoute("/login", "LoginPage", "Ingresar")}, {}, {}, {}};
}

}  // namespace morvia
