#pragma once
// One editable line of a goods reception: what was ordered and already received, the
// texts the user types (cumulative received quantity, cost, sale price, list price) and
// what they mean for the catalogue and the store's price list. A price or cost field
// seeded from a stored amount gives that amount back, cents included, while its text
// still states its whole pesos; a text that is not an amount counts as none here and
// stops the confirmation (`amountProblem`).
#include "core/utils/peso_input.h"
#include "features/purchases/domain/purchase_entities.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

// The product's entry in the price list of the order's store.
struct ReceptionListPrice {
  QString listName;
  bool pricesIncludeTax = true;
  double taxRate = 0;  // percent; 0 for an exempt product or one without catalogue values
  qint64 unitPriceCents = 0;
  qint64 netPriceCents = 0;

  // A typed price in the list's basis as a gross price; none when the gross would pass
  // the largest amount a price may hold.
  std::optional<qint64> grossCentsOf(qint64 typedCents) const;
  // The stored price in the list's own basis.
  qint64 storedCents() const { return pricesIncludeTax ? unitPriceCents : netPriceCents; }
};

// A quantity as text: whole values as integers ("3"), others as the shortest decimal ("2.5").
QString purchaseQtyText(double qty);
// The stored amount a peso field starts from: `primary` when at least 1 cent, else
// `fallback`; nothing stored below 1 cent.
SeededPesos purchasePriceSeedOf(qint64 primaryCents, std::optional<qint64> fallbackCents);
// Its text: the whole pesos (`centsToPesos`) grouped, or empty.
QString purchasePriceSeed(qint64 primaryCents, std::optional<qint64> fallbackCents);
// A typed quantity; an empty text is 0. A weighed line takes decimals with the comma
// or the dot ("1,5", "1.250" kg from a scale); a line of whole units takes whole counts,
// "." grouping thousands ("1.000" is a thousand). Nothing for a text it cannot read
// ("1,5" units, a letter): never read as 0 or as 15.
std::optional<double> readPurchaseQty(const QString& text, bool weighed);

struct ReceptionEntry {
  QString productId;
  QString productName;
  QString productSku;
  double qtyOrdered = 0;
  std::optional<QString> weightUnit;
  qint64 currentSalePriceCents = 0;
  qint64 currentCostCents = 0;
  double alreadyReceived = 0;
  QString qtyText;
  QString salePriceText;
  QString costText;
  std::optional<ReceptionListPrice> listPrice;
  std::optional<QString> listPriceText;
  bool listTarget = true;
  // The amounts the fields were seeded with.
  SeededPesos salePriceSeed;
  SeededPesos costSeed;
  SeededPesos listPriceSeed;

  // For an order that has moved stock: the quantity starts at what was received so far.
  static ReceptionEntry fromEntity(const PurchaseItemEntity& line, qint64 currentCostCents = 0,
                                   qint64 currentSalePriceCents = 0);
  // For a first reception: the quantity starts at the ordered one.
  static ReceptionEntry forFirstReception(const PurchaseItemEntity& line, qint64 currentCostCents,
                                          qint64 currentSalePriceCents);
  void attachListPrice(const ReceptionListPrice& price);

  bool weighed() const { return weightUnit.has_value(); }
  // The quantity typed; while its text cannot be read, what was received before, so
  // that nothing derived from it counts a change that was not typed.
  double qtyReceived() const { return readPurchaseQty(qtyText, weighed()).value_or(alreadyReceived); }
  // The refusal of a quantity text that cannot be read, or none.
  std::optional<QString> qtyProblem() const;
  // The reader's message for a cost or price text that is not an amount ("Costo: El
  // monto va sin signo"), or none.
  std::optional<QString> amountProblem() const;
  std::optional<qint64> costCents() const;
  std::optional<qint64> suggestedPriceCents() const;
  std::optional<qint64> listTypedCents() const;

  double pending() const;
  // The "Total recibido" field holds the whole quantity received so far, this time
  // included: the line under it says what that means now, the quantity this reception
  // brings in (or takes back) and what is still pending after it.
  // "Llega ahora: 12", "Se descuentan: 2", "Sin cambios"; then " · Pendiente: 8" while short.
  QString receivedNowText() const;
  bool toList() const { return listPrice.has_value() && listTarget; }
  std::optional<qint64> salePriceCents() const;
  bool sellsBelowCost() const;
  std::optional<double> marginPct() const;
  bool costChanged() const;
  bool salePriceChanged() const;
  bool listPriceChanged() const;
  std::optional<qint64> wireSuggestedPriceCents() const;
  qint64 wireListPriceCents() const;
  // A quantity in this line's unit: "2.5", or "750 g" for a weighed line.
  QString fmt(double qty) const;
};

}  // namespace morvia
