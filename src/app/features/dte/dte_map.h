#pragma once
// The certification switch among the developer tools.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap dteFeatureMap() {
  return {
      // Switching the terminal to certification makes every later sale's document
      // worthless, so it takes the same right as the tax-authority settings.
      {pageRoute("/dev/sii-cert", "SiiCertificationPage", "Certificación SII", "settings.sii", PageKind::Fade)},
      {},
      {},
      {},
  };
}

}  // namespace morvia
