/*
 * Turns component stock into a number of sellable packs. packsAllowedBy does the arithmetic for
 * one component, bottleneck keeps the index of the lowest result, and packsPossible repeats the
 * arithmetic for that index, so the figure and the component named always agree.
 */
#include "features/stock/domain/pack_availability.h"

#include <cmath>
#include <limits>

namespace morvia {

int64_t packsAllowedBy(const PackComponentStock& component) {
  const double perPack = component.qtyPerPack * component.stockUnitsPerQty;
  // Negated so that a NaN product gives 0 as well, and the division never meets a zero divisor.
  if (!(perPack > 0)) return 0;
  // With 0.5 kg per pack and 1000 g per kg, 2600 g gives 2600 / 500 = 5.2, so 5 packs.
  const double packs = static_cast<double>(component.available) / perPack;
  if (!(packs > 0)) return 0;
  // Casting a double beyond the int64_t range is undefined, so the cap comes before the cast.
  if (packs >= static_cast<double>(std::numeric_limits<int64_t>::max())) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(std::floor(packs));
}

double stockUnitsPerPriceUnit(const QString& priceUnit, const QString& stockUnit) {
  const auto is = [](const QString& a, const char* b) { return a == QLatin1String(b); };
  if ((is(priceUnit, "kg") && is(stockUnit, "g")) || (is(priceUnit, "l") && is(stockUnit, "ml"))) return 1000;
  if ((is(priceUnit, "g") && is(stockUnit, "kg")) || (is(priceUnit, "ml") && is(stockUnit, "l"))) return 0.001;
  return 1;
}

std::optional<int> PackAvailability::bottleneck() const {
  std::optional<int> best;
  int64_t fewest = 0;
  for (int i = 0; i < components.size(); ++i) {
    const int64_t packs = packsAllowedBy(components[i]);
    // The strict comparison keeps the first of equals: 5, 3, 3 gives index 1.
    if (!best || packs < fewest) {
      best = i;
      fewest = packs;
    }
  }
  return best;
}

int64_t PackAvailability::packsPossible() const {
  const auto index = bottleneck();
  return index ? packsAllowedBy(components[*index]) : 0;
}

QList<PackComponentStock> PackAvailability::neverStocked() const {
  QList<PackComponentStock> out;
  for (const auto& c : components) {
    if (c.noStockRecord) out.append(c);
  }
  return out;
}

}  // namespace morvia
