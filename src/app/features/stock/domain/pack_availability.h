#pragma once
// How many packs the store could sell with its components' stock. A pack holds no stock
// of its own: each component allows as many packs as its stock covers, and the pack as
// many as its scarcest component allows.
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

struct PackComponentStock {
  QString productId;
  QString name;  // "Producto no disponible" when the product is unknown
  QString sku;   // empty when the product is unknown
  double qtyPerPack = 0;  // as the pack's component row stores it, in the component's price unit
  // Stock units in one unit of `qtyPerPack`: 1000 when a component priced by the kg (or
  // litre) keeps its stock in grams (or millilitres), otherwise 1.
  double stockUnitsPerQty = 1;
  int64_t available = 0;  // stock in the store, in the component's stock unit
  bool noStockRecord = false;
  bool operator==(const PackComponentStock&) const = default;
};

// Packs one component allows: 0 for a quantity per pack of 0 or less or for a stock of
// 0 or less, otherwise the whole packs its stock covers.
int64_t packsAllowedBy(const PackComponentStock& component);

// The factor of PackComponentStock::stockUnitsPerQty for a component's price and stock
// units ("kg" with "g" and "l" with "ml" give 1000, the reverse 0.001).
double stockUnitsPerPriceUnit(const QString& priceUnit, const QString& stockUnit);

struct PackAvailability {
  QList<PackComponentStock> components;  // in the order of the pack's rows

  int64_t packsPossible() const;
  // The component allowing the fewest packs, the first among equals; none without components.
  std::optional<int> bottleneck() const;
  QList<PackComponentStock> neverStocked() const;
  bool operator==(const PackAvailability&) const = default;
};

// The store's view of a pack, as its stock tab shows it.
struct PackAvailabilityState {
  enum class Kind { noStore, loaded, error };
  Kind kind = Kind::noStore;
  PackAvailability availability;  // loaded
  QString message;                // error
  bool operator==(const PackAvailabilityState&) const = default;
};

}  // namespace morvia
