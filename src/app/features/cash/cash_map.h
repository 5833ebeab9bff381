#pragma once
// Opening, closing and the history of the cash drawer, part of the "pos" module.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap cashFeatureMap() {
  return {
      {
          pageRoute("/cash/open", "CashOpenPage", "Abrir caja", "pos"),
          pageRoute("/cash/close", "CashClosePage", "Cerrar caja", "pos"),
          pageRoute("/cash/history", "CashHistoryPage", "Historial de caja", "pos"),
      },
      {},
      {},
      {},
  };
}

}  // namespace morvia
