#pragma once
// The words and figures of a stock count that need no screen: its scope, its card, the
// note of the new-count sheet, the quantity typed for a line, what applying will do and
// the review's headline and order.
#include "features/stock/domain/stock_entities.h"

#include <QtCore/QStringList>

#include <optional>

namespace morvia {

// "Toda la sucursal", or the names of the count's locations joined by " · ".
QString countScopeLabel(const StockCountEntity& count);
// "En curso", "Aplicado" or "Cancelado".
QString countStatusLabel(StockCountStatus status);
// "<n> producto(s) · <who started it>".
QString countCardSubtitle(const StockCountEntity& count);
// The time a count card shows: when it was applied, else when it was started.
QDateTime countCardTime(const StockCountEntity& count);

// The note under the new-count sheet's locations, by how many are ticked.
struct ScopeNote {
  enum class Kind { none, all, some };
  Kind kind = Kind::none;
  QString title;
  QString text;
};
ScopeNote scopeNoteFor(int ticked, int locations);

// A counted quantity as typed: a whole number of 0 or more that the server can carry,
// else none (the dialog stays open).
std::optional<int64_t> readCountedQty(const QString& text);

// The count's lines at one location, and how many there are; all lines without one.
QList<StockCountLineEntity> linesAt(const QList<StockCountLineEntity>& lines, const std::optional<QString>& locationId);

// Derived values of a review.
QList<StockCountVarianceEntity> variancesWithDifference(const StockCountReviewEntity& review);  // largest |diff| first
int matchingCount(const StockCountReviewEntity& review);

// The bullets of the confirmation before applying, in order.
QStringList applyBullets(const StockCountReviewEntity& review);

// The headline of a review: "Todo cuadra" or "<n> producto(s) con diferencia", and the
// signed value with its words.
struct DiffHeadline {
  bool allMatch = true;
  QString title;
  QString value;  // "+$ 1.200" or "−$ 300"
  QString words;
  QString withoutCost;  // empty when every product has a cost
};
DiffHeadline diffHeadlineOf(const StockCountReviewEntity& review);
// "<n> producto cuadra"/"productos cuadran" " con lo que decía el sistema.", empty for 0.
QString matchingLine(int matching);

}  // namespace morvia
