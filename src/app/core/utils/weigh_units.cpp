#include "core/utils/money.h"

#include <cmath>
#include <cstdio>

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

// `value` with exactly three decimals, rounded half away from zero on the exact value
// of the double. printf rounds exact ties to even (1.0625 -> "1.062"), so ties are
// detected and rounded here; every other value printf rounds correctly.
QString fixed3(double value) {
  const double scaled = value * 1000.0;
  const double error = std::fma(value, 1000.0, -scaled);  // 0 when `scaled` is exact
  if (error == 0 && std::fabs(scaled - std::trunc(scaled)) == 0.5) {
    const int64_t units = std::llround(scaled);  // exact tie: |scaled| < 2^52
    const uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    return QStringLiteral("%1%2.%3")
        .arg(units < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 1000)
        .arg(static_cast<uint>(magnitude % 1000), 3, 10, QLatin1Char('0'));
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  return QString::fromLatin1(buffer);
}

}  // namespace

bool isWeighedStockUnit(const QString& unit) { return findUnit(unit) != nullptr; }

EntryUnit weighEntryUnit(const QString& stockUnit, const QString& entryUnit) {
  const WeighUnit* stock = findUnit(stockUnit);
  if (!stock) return {1, stockUnit};
  const WeighUnit* entry = findUnit(entryUnit);
  if (entry && entry->dimension == stock->dimension) return {stock->base / entry->base, entryUnit};
  return {stock->base, stock->dimension == Dimension::Mass ? QStringLiteral("g") : QStringLiteral("ml")};
}

QString formatWeightQty(double value) {
  if (!std::isfinite(value)) return QString::number(value);
  if (value == std::trunc(value)) return QString::number(value == 0 ? 0.0 : value, 'f', 0);
  QString text = fixed3(value);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  // A small negative value rounds to zero: show "0", not "-0".
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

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
