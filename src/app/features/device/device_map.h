#pragma once
// The enrolment of this terminal, open to everyone.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap deviceFeatureMap() {
  return {{pageRoute("/device-setup", "DeviceSetupPage", "Configurar dispositivo")}, {}, {}, {}};
}

}  // namespace morvia
