#pragma once
// What a row of the editor derives from an item and its own price: the price on the
// other side of the tax, the difference from the general price and the margin.
#include "features/price_lists/domain/price_list_entities.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

// Every figure is whole pesos (`centsToPesos`, as every list shows them): the difference
// and the margin are taken on the prices and the cost the row shows, so a price typed
// equal to the general price shown reads "=", and the margin is the product form's
// (`MarginNote`) for the same price and cost.
struct PriceRowFigures {
  int64_t grossPesos = 0;
  int64_t otherSidePesos = 0;  // net for a list with tax, gross for a net list
  int64_t generalPesos = 0;
  std::optional<double> diffPct;    // none with a general price of 0
  int64_t costPesos = 0;
  std::optional<double> marginPct;  // none without cost or price
  bool belowCost() const { return marginPct && *marginPct <= 0; }

  QString otherSideText() const;  // "$1.190"
  QString diffText() const;       // formatDiffPct of the difference
  // "Sin costo, sin margen", "Bajo el costo" or "Margen 23,4%".
  QString marginText() const;

  // `ownCents`: the row's own price in the list's terms, as stored (cut to whole pesos).
  static PriceRowFigures ofCents(const PriceRowItem& row, int64_t ownCents, bool includeTax);
  // The same for a price typed in whole pesos.
  static PriceRowFigures of(const PriceRowItem& row, int64_t ownPesos, bool includeTax);
};

// "$" and the item's general price in whole pesos, with its unit suffix.
QString generalPriceText(const PriceRowItem& row);

}  // namespace morvia
