#include "features/price_lists/domain/price_row_figures.h"

#include "core/utils/money.h"
#include "features/price_lists/domain/price_arithmetic.h"

namespace morvia {

PriceRowFigures PriceRowFigures::of(const PriceRowItem& row, int64_t ownPesos, bool includeTax) {
  PriceRowFigures f;
  f.grossPesos = includeTax ? ownPesos : grossFromNet(ownPesos, row.taxRate);
  f.otherSidePesos = includeTax ? splitGrossPrice(ownPesos, row.taxRate).net : f.grossPesos;
  f.generalPesos = row.generalPriceCents / 100;
  if (f.generalPesos > 0) {
    f.diffPct = static_cast<double>(f.grossPesos - f.generalPesos) / static_cast<double>(f.generalPesos) * 100;
  }
  f.costPesos = row.costCents / 100;
  if (f.costPesos >= 1 && f.grossPesos >= 1) {
    f.marginPct = static_cast<double>(f.grossPesos - f.costPesos) / static_cast<double>(f.grossPesos) * 100;
  }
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
  return formatCLPFromPesos(row.generalPriceCents / 100) + row.unitSuffix;
}

}  // namespace morvia
