/*
 * Converts and formats the quantities of goods sold by weight or volume. A small table holds each
 * unit's size in grams or millilitres, and the weighing test, the conversion and the formatting
 * all look units up there. Names are matched exactly, so "KG" is not "kg"; a unit outside the
 * table counts as not weighed.
 */
#include "core/utils/money.h"
#include "core/utils/number_text.h"

#include <cmath>

namespace morvia {

namespace {

enum class Dimension { Mass, Volume };

struct WeighUnit {
  double base;
  Dimension dimension;
};

const WeighUnit* findUnit(const QString& unit) {
  static const WeighUnit kg{1000, Dimension::Mass}, g{1, Dimension::Mass}, l{1000, Dimension::Volume},
      ml{1, Dimension::Volume};
  if (unit == QLatin1String("kg")) return &kg;
  if (unit == QLatin1String("g")) return &g;
  if (unit == QLatin1String("l")) return &l;
  if (unit == QLatin1String("ml")) return &ml;
  return nullptr;
}

}  // namespace

bool isWeighedStockUnit(const QString& unit) { return findUnit(unit) != nullptr; }

// The factor turns a stock quantity into the entry unit: "kg" entered in "g" gives 1000 / 1 =
// 1000. An entry unit that is unknown or of the other dimension falls back to g or ml.
EntryUnit weighEntryUnit(const QString& stockUnit, const QString& entryUnit) {
  const WeighUnit* stock = findUnit(stockUnit);
  if (!stock) return {1, stockUnit};
  const WeighUnit* entry = findUnit(entryUnit);
  if (entry && entry->dimension == stock->dimension) return {stock->base / entry->base, entryUnit};
  return {stock->base, stock->dimension == Dimension::Mass ? QStringLiteral("g") : QStringLiteral("ml")};
}

QString formatWeightQty(double value) { return decimalCommaText(value); }

QString formatStockQty(double quantity, const QString& unit, const QString& unitSuffix) {
  const WeighUnit* w = findUnit(unit);
  if (!w) return formatWeightQty(quantity) + unitSuffix;
  // Only quantities held in grams or millilitres are lifted to kg or l; a quantity that
  // is already in kg or l is shown as it is (1500 kg stays 1500 kg).
  if (w->base == 1 && std::fabs(quantity) >= 1000) {
    return formatWeightQty(quantity / 1000) + QLatin1Char(' ') +
           (w->dimension == Dimension::Mass ? QStringLiteral("kg") : QStringLiteral("l"));
  }
  return formatWeightQty(quantity) + QLatin1Char(' ') + unit;
}

QString formatSoldQty(const QString& stockUnit, const QString& entryUnit, double quantity) {
  const EntryUnit entry = weighEntryUnit(stockUnit, entryUnit);
  const double inEntry = quantity * entry.factor;
  if (entry.factor != 1 && inEntry < entry.factor) return formatWeightQty(inEntry) + QLatin1Char(' ') + entry.unit;
  return formatWeightQty(quantity) + QLatin1Char(' ') + stockUnit;
}

}  // namespace morvia
