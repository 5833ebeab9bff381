/*
 * Reads the texts of a reception line as quantities and cents, and derives from them what the
 * screen shows and what is sent. The two factories fill an entry through one helper, and a list
 * price can be attached afterwards. Nothing parsed is cached: the methods read the current texts
 * at every call, so a changed text needs no refresh. The price methods branch on `toList()`, which
 * decides whether the list price or the catalogue price is in play.
 */
#include "features/purchases/domain/reception_entry.h"
#include "core/utils/number_text.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "core/utils/peso_input.h"

#include <cmath>

namespace morvia {

namespace {

// The cents a field stands for, when at least one.
std::optional<qint64> fieldCents(const SeededPesos& seed, const QString& text) {
  // A typed 0 reads as no amount, just as an unreadable text does, so callers fall back to a
  // stored value or report no change.
  const auto cents = seed.cents(text);
  if (!cents || *cents < 1) return std::nullopt;
  return cents;
}

// The factories differ only in the last two arguments. A line with 12 ordered and 5 received
// starts at 5 of 5 through `fromEntity`, so nothing arrives yet, and at 12 of 0 through
// `forFirstReception`, so all 12 do.
ReceptionEntry entryOf(const PurchaseItemEntity& line, qint64 cost, qint64 sale, double alreadyReceived,
                       double startQty) {
  ReceptionEntry e;
  e.productId = line.productId;
  e.productName = line.productName;
  e.productSku = line.productSku;
  e.qtyOrdered = line.qtyOrdered;
  e.weightUnit = line.weightUnit;
  e.currentCostCents = cost;
  e.currentSalePriceCents = sale;
  e.alreadyReceived = alreadyReceived;
  e.qtyText = purchaseQtyText(startQty);
  e.salePriceSeed = purchasePriceSeedOf(sale, line.suggestedPriceCents);
  e.costSeed = purchasePriceSeedOf(cost, line.costCents);
  // Each text must come from its own seed: the seed gives back the stored cents only while the
  // text still states the pesos it was seeded with.
  e.salePriceText = e.salePriceSeed.text();
  e.costText = e.costSeed.text();
  return e;
}

}  // namespace

std::optional<qint64> ReceptionListPrice::grossCentsOf(qint64 typedCents) const {
  if (pricesIncludeTax) return typedCents;
  // The net goes through pesos because the tax is added in pesos; a typed price that already
  // includes tax skips the conversion and keeps its cents.
  return pesosToCents(grossFromNet(centsToPesos(typedCents), taxRate));
}

QString purchaseQtyText(double qty) { return decimalCommaText(qty); }

SeededPesos purchasePriceSeedOf(qint64 primaryCents, std::optional<qint64> fallbackCents) {
  if (primaryCents >= 1) return SeededPesos(primaryCents);
  if (fallbackCents && *fallbackCents >= 1) return SeededPesos(*fallbackCents);
  return {};
}

QString purchasePriceSeed(qint64 primaryCents, std::optional<qint64> fallbackCents) {
  return purchasePriceSeedOf(primaryCents, fallbackCents).text();
}

std::optional<double> readPurchaseQty(const QString& text, bool weighed) {
  // Clearing the field means that nothing was received in total, so a line with 5 already received
  // then takes those 5 back.
  if (text.trimmed().isEmpty()) return 0.0;
  if (weighed) return parseDecimalText(text, 3);
  const auto count = parseWholeCount(text);
  if (!count) return std::nullopt;
  return static_cast<double>(*count);
}

std::optional<QString> ReceptionEntry::qtyProblem() const {
  if (readPurchaseQty(qtyText, weighed())) return std::nullopt;
  return weighed() ? QStringLiteral("Escribe la cantidad con hasta tres decimales, como 1,5.")
                   : QStringLiteral("Escribe un número entero, sin decimales.");
}

ReceptionEntry ReceptionEntry::fromEntity(const PurchaseItemEntity& line, qint64 currentCostCents,
                                          qint64 currentSalePriceCents) {
  return entryOf(line, currentCostCents, currentSalePriceCents, line.qtyReceived, line.qtyReceived);
}

ReceptionEntry ReceptionEntry::forFirstReception(const PurchaseItemEntity& line, qint64 currentCostCents,
                                                 qint64 currentSalePriceCents) {
  return entryOf(line, currentCostCents, currentSalePriceCents, 0, line.qtyOrdered);
}

// Seeds the field in the list's own basis, net or gross, to match what `listPriceChanged`
// compares. A stored price below 1 cent leaves the text empty but set.
void ReceptionEntry::attachListPrice(const ReceptionListPrice& price) {
  listPrice = price;
  listPriceSeed = price.storedCents() >= 1 ? SeededPesos(price.storedCents()) : SeededPesos();
  listPriceText = listPriceSeed.text();
}

// Checks the cost first and then only the price field in use, so a bad text in the other price
// field does not stop the confirmation.
std::optional<QString> ReceptionEntry::amountProblem() const {
  const auto problem = [](const QString& field, const QString& text) -> std::optional<QString> {
    const QString words = readPesos(text).problem;
    if (words.isEmpty()) return std::nullopt;
    return field + QStringLiteral(": ") + words;
  };
  if (const auto cost = problem(QStringLiteral("Costo"), costText)) return cost;
  if (toList()) return problem(listPrice->pricesIncludeTax ? QStringLiteral("Precio") : QStringLiteral("Neto"),
                               listPriceText.value_or(QString()));
  return problem(QStringLiteral("Precio"), salePriceText);
}

std::optional<qint64> ReceptionEntry::costCents() const { return fieldCents(costSeed, costText); }
std::optional<qint64> ReceptionEntry::suggestedPriceCents() const { return fieldCents(salePriceSeed, salePriceText); }
std::optional<qint64> ReceptionEntry::listTypedCents() const {
  if (!listPriceText) return std::nullopt;
  return fieldCents(listPriceSeed, *listPriceText);
}

// Receiving more than was ordered leaves nothing pending: 12 received of 10 gives 0, not -2.
double ReceptionEntry::pending() const {
  const double left = qtyOrdered - qtyReceived();
  return left > 0 ? left : 0;
}

// Gives a gross price on both paths. With the list as target it falls back to the list's stored
// price and never to the catalogue's; a typed price whose gross cannot be held gives none instead
// of the stored one.
std::optional<qint64> ReceptionEntry::salePriceCents() const {
  if (toList()) {
    if (const auto typed = listTypedCents()) return listPrice->grossCentsOf(*typed);
    if (listPrice->unitPriceCents > 0) return listPrice->unitPriceCents;
    return std::nullopt;
  }
  if (const auto typed = suggestedPriceCents()) return typed;
  if (currentSalePriceCents > 0) return currentSalePriceCents;
  return std::nullopt;
}

bool ReceptionEntry::sellsBelowCost() const {
  const auto cost = costCents();
  const auto sale = salePriceCents();
  return cost && sale && *sale > 0 && *cost >= *sale;
}

// The margin is a share of the sale price, not of the cost: cost 700 and sale 1000 give 30. A sale
// at or below cost has no margin here, and `sellsBelowCost` reports it instead.
std::optional<double> ReceptionEntry::marginPct() const {
  const auto cost = costCents();
  const auto sale = salePriceCents();
  if (!cost || !sale || *sale <= 0 || *cost >= *sale) return std::nullopt;
  return double(*sale - *cost) / double(*sale) * 100.0;
}

// A cost seeded from the order line also counts as a change: with no catalogue cost (0) and a line
// cost of 1500, this is true before anything is typed.
bool ReceptionEntry::costChanged() const {
  const auto cost = costCents();
  return cost && *cost != currentCostCents;
}

bool ReceptionEntry::salePriceChanged() const {
  if (toList()) return false;
  const auto typed = suggestedPriceCents();
  return typed && *typed != currentSalePriceCents;
}

bool ReceptionEntry::listPriceChanged() const {
  if (!toList()) return false;
  const auto typed = listTypedCents();
  return typed && *typed != listPrice->storedCents();
}

// None tells `receptionItems` to keep the price the order line already has.
std::optional<qint64> ReceptionEntry::wireSuggestedPriceCents() const {
  if (toList()) {
    const auto typed = listTypedCents();
    if (!typed) return std::nullopt;
    return listPrice->grossCentsOf(*typed);
  }
  return suggestedPriceCents();
}

qint64 ReceptionEntry::wireListPriceCents() const {
  if (!toList()) return 0;
  // 0 asks for no list price of its own: an empty field. A text that is not an amount
  // never gets here (`amountProblem` stops the confirmation).
  const auto typed = listTypedCents();
  return typed ? *typed : 0;
}

// With 20 ordered and 12 received before, typing 10 gives "Se descuentan: 2 · Pendiente: 10": the
// first part compares with the earlier total, the second with the order.
QString ReceptionEntry::receivedNowText() const {
  const double now = qtyReceived() - alreadyReceived;
  QString text = now > 0   ? QStringLiteral("Llega ahora: ") + fmt(now)
                 : now < 0 ? QStringLiteral("Se descuentan: ") + fmt(-now)
                           : QStringLiteral("Sin cambios");
  if (pending() > 0) text += QStringLiteral(" · Pendiente: ") + fmt(pending());
  return text;
}

QString ReceptionEntry::fmt(double qty) const {
  if (!weightUnit) return purchaseQtyText(qty);
  return formatStockQty(qty, *weightUnit);
}

}  // namespace morvia
