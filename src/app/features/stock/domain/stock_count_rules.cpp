/*
 * Builds the Spanish texts and derived figures of a stock count from entities already loaded, with
 * no state of its own. The review functions rest on variancesWithDifference: the matching count,
 * the movements announced before applying and the headline all take their number from it, so they
 * agree for the same review. A change to what counts as a difference therefore belongs there.
 */
#include "features/stock/domain/stock_count_rules.h"
#include "core/utils/number_text.h"
#include "core/utils/peso_input.h"

#include "core/utils/money.h"

#include <algorithm>
#include <cstdlib>

namespace morvia {

QString countScopeLabel(const StockCountEntity& count) {
  // The flag decides alone: the list of locations is not read when it is set.
  if (count.scopeAllLocations) return QStringLiteral("Toda la sucursal");
  QStringList names;
  for (const auto& l : count.locations) names.append(l.name);
  return names.join(QStringLiteral(" · "));
}

QString countStatusLabel(StockCountStatus status) {
  switch (status) {
    case StockCountStatus::applied: return QStringLiteral("Aplicado");
    case StockCountStatus::cancelled: return QStringLiteral("Cancelado");
    case StockCountStatus::open: break;
  }
  // An open count leaves the switch and lands here, as would a value outside the enum, so each
  // path returns a label.
  return QStringLiteral("En curso");
}

QString countCardSubtitle(const StockCountEntity& count) {
  return countText(count.productCount, QStringLiteral("producto"), QStringLiteral("productos")) + QStringLiteral(" · ") +
         count.createdByName;
}

QDateTime countCardTime(const StockCountEntity& count) { return count.appliedAt.value_or(count.createdAt); }

ScopeNote scopeNoteFor(int ticked, int locations) {
  // Tested before the comparison with the total, so a store without locations (0 of 0) gets the
  // "none" note and not "Toda la sucursal".
  if (ticked == 0)
    return {ScopeNote::Kind::none, QStringLiteral("Elige al menos una ubicación"),
            QStringLiteral("Sin ubicaciones no hay dónde contar.")};
  if (ticked == locations)
    return {ScopeNote::Kind::all, QStringLiteral("Toda la sucursal"),
            QStringLiteral("El stock de cada producto contado va a quedar exactamente en lo que cuentes. Es el conteo "
                           "que corrige un stock desalineado.")};
  return {ScopeNote::Kind::some, QStringLiteral("Solo las ubicaciones elegidas"),
          QStringLiteral("Se ajusta lo que cuentes en esas ubicaciones y la diferencia se suma al total. El resto de la "
                         "sucursal no se toca.")};
}

std::optional<int64_t> readCountedQty(const QString& text) {
  // Grouped as Chile writes counts ("1.000"); "1,5" or "1.5" is no count of units.
  const auto value = parseWholeCount(text);
  // A number too large for the wire is refused just like unreadable text, so 2147483648 gives none
  // instead of being cut to 32 bits later.
  if (!value || !fitsStockWire(*value)) return std::nullopt;
  return value;
}

QList<StockCountLineEntity> linesAt(const QList<StockCountLineEntity>& lines, const std::optional<QString>& locationId) {
  // Only an absent location means all lines. An empty id is still a filter and keeps just the
  // lines whose location id is empty.
  if (!locationId) return lines;
  QList<StockCountLineEntity> out;
  for (const auto& l : lines) {
    if (l.locationId == *locationId) out.append(l);
  }
  return out;
}

QList<StockCountVarianceEntity> variancesWithDifference(const StockCountReviewEntity& review) {
  QList<StockCountVarianceEntity> out;
  for (const auto& v : review.variances) {
    if (v.diffQty != 0) out.append(v);
  }
  // Shortages and surpluses are ranked together by size, and the stable sort leaves equal sizes in
  // the review's order: 2, -5, 5 becomes -5, 5, 2.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return std::llabs(a.diffQty) > std::llabs(b.diffQty);
  });
  return out;
}

int matchingCount(const StockCountReviewEntity& review) {
  // Every variance either differs or matches, so 10 variances with 3 differences leave 7.
  return static_cast<int>(review.variances.size() - variancesWithDifference(review).size());
}

QStringList applyBullets(const StockCountReviewEntity& review) {
  QStringList out;
  const auto& count = review.count;
  if (count.scopeAllLocations) {
    // Counts all the variances, those with no difference included, since this bullet speaks of the
    // products counted and not of the ones that change.
    out << QStringLiteral("El stock de los ") + QString::number(review.variances.size()) +
               QStringLiteral(" productos contados queda exactamente en lo que contaste.");
  } else {
    out << QStringLiteral("Se ajusta lo contado en ") +
               countText(count.locations.size(), QStringLiteral("ubicación"), QStringLiteral("ubicaciones")) +
               QStringLiteral("; el resto de la sucursal no se toca.");
  }
  // One movement is announced per product that differs, however many locations the product was
  // counted in.
  const auto differences = variancesWithDifference(review).size();
  out << (differences > 0 ? QStringLiteral("Se registran ") +
                                countText(differences, QStringLiteral("movimiento"), QStringLiteral("movimientos")) +
                                QStringLiteral(" de ajuste, visibles en la pestaña Movimientos.")
                          : QStringLiteral("No hay ninguna diferencia que registrar."));
  // The bullet is left out when no product is uncounted, so the list has three or four entries.
  if (!review.uncounted.isEmpty())
    out << countText(review.uncounted.size(), QStringLiteral("producto no contado conserva"),
                  QStringLiteral("productos no contados conservan")) +
               QStringLiteral(" su stock actual.");
  out << QStringLiteral("Después de aplicar, el inventario queda cerrado y no se puede deshacer.");
  return out;
}

DiffHeadline diffHeadlineOf(const StockCountReviewEntity& review) {
  DiffHeadline h;
  const auto differences = variancesWithDifference(review).size();
  h.allMatch = differences == 0;
  // On a full match only the title is set here; value and words stay empty.
  if (h.allMatch) {
    h.title = QStringLiteral("Todo cuadra");
  } else {
    h.title = countText(differences, QStringLiteral("producto"), QStringLiteral("productos")) + QStringLiteral(" con diferencia");
    const bool more = review.diffValueCents >= 0;
    // The sign is written by hand and the amount formatted without one, which gives the true minus
    // sign: -30000 hundredths becomes "−$ 300". It follows the net money value, not the number of
    // units.
    h.value = (more ? QStringLiteral("+") : QStringLiteral("\u2212")) + formatCLP(std::llabs(review.diffValueCents));
    h.words = more ? QStringLiteral("más mercadería de la que el sistema creía")
                   : QStringLiteral("menos mercadería de la que el sistema creía");
  }
  if (review.withoutCost > 0)
    h.withoutCost = countText(review.withoutCost, QStringLiteral("producto quedó"), QStringLiteral("productos quedaron")) +
                    QStringLiteral(" fuera de esta cifra por no tener costo declarado.");
  return h;
}

QString matchingLine(int matching) {
  if (matching <= 0) return {};
  return countText(matching, QStringLiteral("producto cuadra"), QStringLiteral("productos cuadran")) +
         QStringLiteral(" con lo que decía el sistema.");
}

}  // namespace morvia
