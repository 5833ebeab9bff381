#include "features/price_lists/domain/price_row_figures.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "features/price_lists/domain/price_arithmetic.h"

namespace morvia {

PriceRowFigures PriceRowFigures::ofCents(const PriceRowItem& row, int64_t ownCents, bool includeTax) {
  PriceRowFigures f;
  const int64_t ownPesos = centsToPesos(ownCents);
  f.grossPesos = includeTax ? ownPesos : grossFromNet(ownPesos, row.taxRate);
  f.otherSidePesos = includeTax ? splitGrossPrice(ownPesos, row.taxRate).net : f.grossPesos;
  const int64_t grossCents = includeTax ? ownCents : grossFromNet(ownCents, row.taxRate);
  f.generalPesos = centsToPesos(row.generalPriceCents);
  if (row.generalPriceCents > 0) {
    f.diffPct = static_cast<double>(grossCents - row.generalPriceCents) / static_cast<double>(row.generalPriceCents) * 100;
  }
  f.costPesos = centsToPesos(row.costCents);
  if (f.costPesos >= 1 && grossCents >= 1) {  // a cost shown as $0 is no cost
    f.marginPct = static_cast<double>(grossCents - row.costCents) / static_cast<double>(grossCents) * 100;
  }
  return f;
}

PriceRowFigures PriceRowFigures::of(const PriceRowItem& row, int64_t ownPesos, bool includeTax) {
  return ofCents(row, saturatingMultiply(ownPesos, 100), includeTax);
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
