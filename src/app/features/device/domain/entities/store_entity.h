#pragma once
#include <QtCore/QString>

namespace morvia {

// A store of the organisation, as the store service lists it. Commune and city are
// not taken from the list; the store administration fills them.
struct StoreEntity {
  QString id;
  QString name;
  QString address;
  QString commune;
  QString city;
  QString priceListId;

  // A copy with the given texts; the id and the price list stay.
  StoreEntity copyWith(const QString& newName, const QString& newAddress, const QString& newCommune,
                       const QString& newCity) const {
    return StoreEntity{id, newName, newAddress, newCommune, newCity, priceListId};
  }

  friend bool operator==(const StoreEntity&, const StoreEntity&) = default;
};

}  // namespace morvia
