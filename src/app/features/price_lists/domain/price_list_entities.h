#pragma once
// The records of price lists: the identity of a priced item, a list as the server
// returns it, what the editor shows for one item, an item's price in each list, and
// the entries the terminal pulls for the counter.
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>

namespace morvia {

// A priced product or service. Equal when both fields are equal.
struct PriceItemRef {
  QString id;
  bool isService = false;

  static PriceItemRef product(const QString& id) { return PriceItemRef{id, false}; }
  static PriceItemRef service(const QString& id) { return PriceItemRef{id, true}; }

  // "s:<id>" for a service, "p:<id>" for a product: the stable key of a row.
  QString key() const { return (isService ? QStringLiteral("s:") : QStringLiteral("p:")) + id; }

  friend bool operator==(const PriceItemRef&, const PriceItemRef&) = default;
  friend bool operator<(const PriceItemRef& a, const PriceItemRef& b) {
    if (a.isService != b.isService) return !a.isService;
    return a.id < b.id;
  }
};

inline size_t qHash(const PriceItemRef& ref, size_t seed = 0) { return qHashMulti(seed, ref.id, ref.isService); }

struct PriceListEntryEntity {
  PriceItemRef ref;
  int64_t unitPriceCents = 0;  // gross
  int64_t netPriceCents = 0;
  friend bool operator==(const PriceListEntryEntity&, const PriceListEntryEntity&) = default;
};

struct PriceListEntity {
  QString id;
  QString name;
  bool includeTax = true;  // the list's prices are gross; false: net
  QStringList storeIds;
  int entryCount = 0;
  QList<PriceListEntryEntity> entries;  // in server order
  friend bool operator==(const PriceListEntity&, const PriceListEntity&) = default;
};

// What the editor shows for one item of the local catalogue.
struct PriceRowItem {
  PriceItemRef ref;
  QString name;
  QString subtitle;  // the category path, else the SKU (products) or "Servicio"
  int64_t generalPriceCents = 0;  // the general gross price
  int64_t costCents = 0;          // 0 for services
  double taxRate = 0;             // percent; 0 for a tax-exempt product
  QString unitSuffix;             // "/kg", "/l", "/h" or empty
  friend bool operator==(const PriceRowItem&, const PriceRowItem&) = default;
};

// An item's price in one list.
struct ItemListPriceEntity {
  QString priceListId;
  QString priceListName;
  QStringList storeIds;
  int64_t unitPriceCents = 0;
  friend bool operator==(const ItemListPriceEntity&, const ItemListPriceEntity&) = default;
};

// One entry pulled for the terminal.
struct PriceListEntryDto {
  QString productId;  // empty for a service
  QString serviceId;  // empty for a product
  int64_t unitPriceCents = 0;
  int64_t netPriceCents = 0;
  bool active = false;
  std::optional<QDateTime> updatedAt;
  QString itemId() const { return serviceId.isEmpty() ? productId : serviceId; }
  friend bool operator==(const PriceListEntryDto&, const PriceListEntryDto&) = default;
};

struct PriceListSyncResult {
  QString priceListId;
  QList<PriceListEntryDto> entries;
  friend bool operator==(const PriceListSyncResult&, const PriceListSyncResult&) = default;
};

}  // namespace morvia
