#pragma once
// The rules of a store's locations: the kinds a location can be, the short code a new
// one gets from its name, and the order after a drag. The order is the order in which
// a sale draws stock: the top location first.
#include "features/stock/domain/stock_entities.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace morvia {

struct LocationType {
  QString value;  // as sent to and read from the server
  QString label;
};

// "warehouse" Bodega, "floor" Vitrina, "cold" Refrigerado, "display" Exposición.
const QList<LocationType>& locationTypes();
// The label of a known kind, or the kind's own text.
QString locationTypeLabel(const QString& type);

// A new location's code: the name's ASCII letters and digits upper-cased (accented
// letters and Ñ dropped), padded with "X" to 3 and cut to 3 ("UBI" when nothing is left);
// when taken, its first two characters with 2, 3, … 99; when all are taken, the base
// code anyway (the server decides).
QString deriveLocationCode(const QString& name, const QSet<QString>& takenCodes);

// The list after dragging the row at `oldIndex` to `newIndex`, which counts positions
// before the dragged row is taken out; an old index outside the list changes nothing.
QList<LocationEntity> moveLocation(const QList<LocationEntity>& locations, qsizetype oldIndex, qsizetype newIndex);

// Whether two lists hold the same locations at the same positions.
bool sameLocationOrder(const QList<LocationEntity>& a, const QList<LocationEntity>& b);

}  // namespace morvia
