/*
 * Holds the rules for a store's locations as plain functions with no shared state: the fixed kinds
 * with their labels, a code derived from a name, and reordering on copies of the list.
 */
#include "features/stock/domain/store_locations.h"

#include <algorithm>

namespace morvia {

const QList<LocationType>& locationTypes() {
  static const QList<LocationType> types{
      {QStringLiteral("warehouse"), QStringLiteral("Bodega")},
      {QStringLiteral("floor"), QStringLiteral("Vitrina")},
      {QStringLiteral("cold"), QStringLiteral("Refrigerado")},
      {QStringLiteral("display"), QStringLiteral("Exposición")},
  };
  return types;
}

QString locationTypeLabel(const QString& type) {
  for (const auto& t : locationTypes()) {
    if (t.value == type) return t.label;
  }
  return type;
}

QString deriveLocationCode(const QString& name, const QSet<QString>& takenCodes) {
  QString kept;
  for (const QChar c : name.toUpper()) {
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')) kept.append(c);
  }
  const QString base = kept.isEmpty() ? QStringLiteral("UBI") : kept.leftJustified(3, QLatin1Char('X')).left(3);
  if (!takenCodes.contains(base)) return base;
  // With "Caja 1" the base is "CAJ"; when that is taken the tries run "CA2" to "CA9", then "CA10"
  // on, four characters long.
  for (int n = 2; n <= 99; ++n) {
    const QString candidate = base.left(2) + QString::number(n);
    if (!takenCodes.contains(candidate)) return candidate;
  }
  return base;
}

QList<LocationEntity> moveLocation(const QList<LocationEntity>& locations, qsizetype oldIndex, qsizetype newIndex) {
  QList<LocationEntity> moved = locations;
  if (oldIndex < 0 || oldIndex >= moved.size()) return moved;
  // Moving down, the target drops by one because the row leaves its old place first: in A B C D, 0
  // to 3 gives B C A D.
  const qsizetype target = std::clamp<qsizetype>(oldIndex < newIndex ? newIndex - 1 : newIndex, 0, moved.size() - 1);
  moved.move(oldIndex, target);
  return moved;
}

bool sameLocationOrder(const QList<LocationEntity>& a, const QList<LocationEntity>& b) {
  // Passing both ends makes lists of different length unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const LocationEntity& x, const LocationEntity& y) { return x.id == y.id; });
}

}  // namespace morvia
