/*
 * Carries a reception from its edited entries to the confirmation text and to the lines sent.
 * `receptionBlocker` has to pass first, since the other functions read an unreadable quantity as
 * no change and an unreadable amount as none. `summarizeReception` then counts what the entries
 * change and `confirmationLines` words those counts, while `receptionItems` merges the entries
 * into the loaded lines. `editorItems` does the matching job for the order editor. Entries, lines
 * and loaded items are paired by product id, and no state is kept between calls.
 */
#include "features/purchases/domain/reception_rules.h"

#include "core/utils/date_labels.h"
#include "core/utils/money.h"

#include <QtCore/QHash>

#include <cmath>

namespace morvia {

namespace {

QString productWord(int count) { return count == 1 ? QStringLiteral("producto") : QStringLiteral("productos"); }

// Whole amounts drop their decimals and others show exactly three with a comma: 3 gives "3" and
// 2.5 gives "2,500".
QString unitsText(double units) {
  if (units == std::trunc(units)) return QString::number(qint64(units));
  return QString::number(units, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The index points into `entries`, so it is valid only while that list lives unchanged. If a
// product appears twice, its last entry wins.
QHash<QString, const ReceptionEntry*> byProduct(const QList<ReceptionEntry>& entries) {
  QHash<QString, const ReceptionEntry*> index;
  for (const ReceptionEntry& e : entries) index.insert(e.productId, &e);
  return index;
}

}  // namespace

qint64 suggestedInvoiceCents(const QList<ReceptionEntry>& entries) {
  qint64 sum = 0;
  for (const ReceptionEntry& e : entries) {
    const double fresh = e.qtyReceived() - e.alreadyReceived;
    const auto cost = e.costCents();
    // Goods taken back do not lower the amount, and a line without a cost adds nothing. With 4
    // received before, 10 typed and a cost of 1500 cents, the line adds 6 × 1500 = 9000.
    if (fresh <= 0 || !cost) continue;
    // Rounding happens per line, before adding: two lines of 99 cents × 0.5 give 50 + 50 = 100,
    // not 99.
    sum += qint64(std::llround(double(*cost) * fresh));
  }
  return sum;
}

// Starts from the loaded line and overrides only what its entry states. A line without an entry
// still goes out, with its loaded values and the new location.
QList<PurchaseItemInput> receptionItems(const QList<PurchaseItemEntity>& lines, const QList<ReceptionEntry>& entries,
                                        const QString& locationId) {
  const auto index = byProduct(entries);
  QList<PurchaseItemInput> items;
  for (const PurchaseItemEntity& line : lines) {
    PurchaseItemInput item = PurchaseItemInput::fromItem(line);
    item.locationId = locationId;
    if (const ReceptionEntry* e = index.value(line.productId)) {
      item.qtyReceived = e->qtyReceived();
      // An entry without a cost or price leaves the loaded one in place, so an empty field does
      // not erase it. The list price differs: it is always written, with 0 for none.
      if (const auto cost = e->costCents()) item.costCents = cost;
      if (const auto price = e->wireSuggestedPriceCents()) item.suggestedPriceCents = price;
      item.listPriceCents = e->wireListPriceCents();
    }
    items.append(item);
  }
  return items;
}

// Items are rebuilt field by field, so a field that is not copied here goes out at its default. A
// new field of `PurchaseItemInput` that the editor must preserve has to be added here.
QList<PurchaseItemInput> editorItems(const QList<PurchaseItemInput>& lines, const QList<PurchaseItemEntity>& loaded,
                                     bool movedStock) {
  QHash<QString, const PurchaseItemEntity*> index;
  for (const PurchaseItemEntity& l : loaded) index.insert(l.productId, &l);
  QList<PurchaseItemInput> items;
  for (const PurchaseItemInput& line : lines) {
    PurchaseItemInput item;
    item.productId = line.productId;
    item.productName = line.productName;
    item.productSku = line.productSku;
    item.qtyOrdered = line.qtyOrdered;
    item.weightUnit = line.weightUnit;
    item.listPriceCents = line.listPriceCents;
    item.costCents = line.costCents;
    item.suggestedPriceCents = line.suggestedPriceCents;
    // Null for a product added in the editor; such a line keeps its own cost and price.
    const PurchaseItemEntity* stored = index.value(line.productId);
    if (stored) {
      // Nothing in the editor changes these: they go back in cents exactly as loaded.
      item.costCents = stored->costCents;
      item.suggestedPriceCents = stored->suggestedPriceCents;
    }
    // The received quantity is left unset unless the order has moved stock. When it has, a stored
    // line repeats its loaded quantity and an added line without one sends 0.
    if (movedStock) item.qtyReceived = stored ? stored->qtyReceived : line.qtyReceived.value_or(0);
    items.append(item);
  }
  return items;
}

// Reports one problem at a time: location, then quantities of every line, then amounts, then the
// lack of changes. An unreadable quantity in the last line is therefore reported before a bad cost
// in the first.
std::optional<QString> receptionBlocker(const std::optional<QString>& locationId, const QList<ReceptionEntry>& entries) {
  if (!locationId || locationId->isEmpty()) return QStringLiteral("Selecciona la ubicación de destino.");
  // A cost or price that is not an amount is never sent as "unchanged".
  // Nor is a quantity that cannot be read sent as what was received before.
  for (const ReceptionEntry& e : entries) {
    if (const auto problem = e.qtyProblem()) return e.productName + QStringLiteral(" · Total recibido: ") + *problem;
  }
  for (const ReceptionEntry& e : entries) {
    if (const auto problem = e.amountProblem()) return e.productName + QStringLiteral(" · ") + *problem;
  }
  // At least one received quantity has to differ; editing only costs or prices is not enough to
  // register a reception.
  for (const ReceptionEntry& e : entries) {
    if (e.qtyReceived() != e.alreadyReceived) return std::nullopt;
  }
  return QStringLiteral("No hay cambios que registrar.");
}

// The counts are independent, so one line can add to several. With 10 ordered, 6 received before
// and 4 typed, a line counts as short and as reduced, and adds 2 to the units taken out.
ReceptionSummary summarizeReception(const QList<ReceptionEntry>& entries, const std::optional<QString>& locationName,
                                    const std::optional<QDate>& dueDate, qint64 amountCents) {
  ReceptionSummary s;
  for (const ReceptionEntry& e : entries) {
    const double qty = e.qtyReceived();
    if (qty > e.alreadyReceived) ++s.entered;
    if (qty < e.qtyOrdered) ++s.shortLines;
    if (qty != e.alreadyReceived && qty < e.alreadyReceived) {
      ++s.reducedLines;
      s.unitsTakenOut += e.alreadyReceived - qty;
    }
    if (e.salePriceChanged()) ++s.salePriceChanges;
    if (e.listPriceChanged()) ++s.listPriceChanges;
    if (e.costChanged()) ++s.costChanges;
    if (e.sellsBelowCost()) ++s.belowCost;
    // The first entry with a list price names the list for the whole reception, even when that
    // entry does not target it.
    if (!s.listName && e.listPrice) s.listName = e.listPrice->listName;
  }
  s.locationName = locationName;
  s.dueDate = dueDate;
  s.amountCents = amountCents;
  return s;
}

// The opening and closing lines are always present, and the others appear only when their count or
// date calls for them. The order of the appends is the order of the result.
QList<ConfirmationLine> confirmationLines(const ReceptionSummary& s) {
  using K = ConfirmationLine::Kind;
  QList<ConfirmationLine> lines;
  QString entered = QStringLiteral("Ingresa %1 %2").arg(s.entered).arg(productWord(s.entered));
  // The location is filled in separately and then appended, so a "%1" inside its name is not taken
  // for a place marker.
  if (s.locationName && !s.locationName->isEmpty()) entered += QStringLiteral(" a «%1»").arg(*s.locationName);
  lines.append({K::entered, entered + QLatin1Char('.')});
  if (s.salePriceChanges > 0) {
    lines.append({K::salePrice, QStringLiteral("Actualiza en el catálogo el precio de venta de %1 %2.")
                                    .arg(s.salePriceChanges)
                                    .arg(productWord(s.salePriceChanges))});
  }
  if (s.listPriceChanges > 0) {
    lines.append({K::listPrice, QStringLiteral("Actualiza el precio de %1 %2 en la lista \"%3\". El precio general no cambia.")
                                    .arg(s.listPriceChanges)
                                    .arg(productWord(s.listPriceChanges), s.listName.value_or(QStringLiteral("de la sucursal")))});
  }
  if (s.costChanges > 0) {
    lines.append({K::cost, QStringLiteral("Actualiza en el catálogo el costo de %1 %2.")
                               .arg(s.costChanges)
                               .arg(productWord(s.costChanges))});
  }
  if (s.belowCost > 0) {
    const bool one = s.belowCost == 1;
    lines.append({K::belowCost, QStringLiteral("%1 %2 con costo igual o mayor a su precio de venta: %3 a pérdida.")
                                    .arg(s.belowCost)
                                    .arg(one ? QStringLiteral("producto queda") : QStringLiteral("productos quedan"),
                                         one ? QStringLiteral("se vendería") : QStringLiteral("se venderían"))});
  }
  if (s.reducedLines > 0) {
    lines.append({K::correction,
                  QStringLiteral("Corrige a la baja %1 %2: salen %3 %4 del inventario. Si ya se vendieron, el stock puede "
                                 "quedar en negativo hasta el próximo conteo.")
                      .arg(s.reducedLines)
                      .arg(productWord(s.reducedLines), unitsText(s.unitsTakenOut),
                           s.unitsTakenOut == 1 ? QStringLiteral("unidad") : QStringLiteral("unidades"))});
  }
  if (s.dueDate) {
    lines.append({K::commitment,
                  s.amountCents >= 100
                      ? QStringLiteral("Registra un compromiso de pago de %1 para el %2.")
                            .arg(formatCLP(s.amountCents), longDayLabel(*s.dueDate))
                      : QStringLiteral("Registra un compromiso de pago para el %1, sin monto declarado.")
                            .arg(longDayLabel(*s.dueDate))});
  }
  if (s.shortLines > 0) {
    lines.append({K::shortLines, QStringLiteral("Faltan cantidades en %1 %2. La orden queda parcial y podrás registrar el "
                                                "resto después.")
                                     .arg(s.shortLines)
                                     .arg(productWord(s.shortLines))});
  }
  lines.append({K::closing, s.shortLines == 0 ? QStringLiteral("La orden queda cerrada y no se puede editar.")
                                              : QStringLiteral("El stock ingresado no se puede deshacer desde aquí.")});
  return lines;
}

}  // namespace morvia
