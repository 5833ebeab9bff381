#include "features/price_lists/domain/price_row_figures.h"

#include "core/utils/money.h"
#include "features/price_lists/domain/price_arithmetic.h"

namespace morvia {

PriceRowFigures PriceRowFigures::ofCents(const PriceRowItem& row, int64_t ownCents, bool includeTax) {
  return of(row, centsToPesos(ownCents), includeTax);
}

PriceRowFigures PriceRowFigures::of(const PriceRowItem& row, int64_t ownPesos, bool includeTax) {
  // Every figure is taken on the whole pesos the row shows (the general price and the cost
  // cut as they are shown), as the product form takes its margin on the pesos in its
  // fields: a price typed equal to the general price it shows reads "=", and the list and
  // the product state one margin for one price and one cost.
  PriceRowFigures f;
  f.grossPesos = includeTax ? ownPesos : grossFromNet(ownPesos, row.taxRate);
  f.otherSidePesos = includeTax ? splitGrossPrice(ownPesos, row.taxRate).net : f.grossPesos;
  f.generalPesos = centsToPesos(row.generalPriceCents);
  if (f.generalPesos > 0)
    f.diffPct = static_cast<double>(f.grossPesos - f.generalPesos) / static_cast<double>(f.generalPesos) * 100;
  f.costPesos = centsToPesos(row.costCents);
  if (f.costPesos >= 1 && f.grossPesos >= 1)
    f.marginPct = static_cast<double>(f.grossPesos - f.costPesos) / static_cast<double>(f.grossPesos) * 100;
  return f;
}

QString PriceRowFigures::otherSideText() const { return formatCLPFromPesos(otherSidePesos); }

QString PriceRowFigures::diffText() const { return formatDiffPct(diffPct); }

QString PriceRowFigures::marginText() const {
  if (!marginPct) return QStringLiteral("Sin costo, sin margen");
  if (belowCost()) return QStringLiteral("Bajo el costo");
  return QStringLiteral("Margen ") + oneDecimalText(*marginPct) + QLatin1Char('%');
}

QString generalPriceText(const PriceRowItem& row) {
  return formatCLP(row.generalPriceCents) + row.unitSuffix;
}

}  // namespace morvia
