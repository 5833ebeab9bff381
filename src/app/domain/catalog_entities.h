#pragma once
// Entities of the catalogue, the customer register and the activity-code catalogue that
// several features and the shared widgets pass around. They carry the fields those read
// or pass on; the features that own them extend them.
#include <QtCore/QDateTime>
#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>

namespace morvia {

// A category of the catalogue; `path` is its full path ("Lácteos / Leches").
struct CategoryEntity {
  QString id;
  std::optional<QString> parentId;
  QString name;
  QString slug;
  QString path;
  std::optional<QString> description;  // absent rather than empty
  int sortOrder = 0;
  bool active = true;
  friend bool operator==(const CategoryEntity&, const CategoryEntity&) = default;
};

// One component of a pack: how many price units of the component product one pack
// holds (a whole number for unit products, a fraction of a kilogram or litre for
// weighed ones). Quantities compare as doubles, so a quantity that is not a number
// equals nothing.
struct PackComponentEntity {
  QString productId;
  double quantity = 0;
  friend bool operator==(const PackComponentEntity&, const PackComponentEntity&) = default;
};

inline size_t qHash(const PackComponentEntity& c, size_t seed = 0) noexcept {
  return qHashMulti(seed, c.productId, c.quantity);
}

// A product of the catalogue. Prices are hundredths of a peso; `unitPriceCents` is gross
// (IVA included). Units are "kg", "g", "l", "ml" or the shop's own; an empty unit is absent.
struct ProductEntity {
  QString id;
  QString orgId;
  QString name;
  QString sku;
  std::optional<QString> barcode;
  int64_t unitPriceCents = 0;
  int64_t netPriceCents = 0;
  int64_t costCents = 0;  // of one price unit; 0 means no cost declared
  double taxRatePct = 19;
  bool isTaxExempt = false;
  std::optional<QString> categoryId;
  QString saleType = QStringLiteral("unit");  // "unit", "weight" or "volume"
  QString priceUnit;
  QString saleUnit;
  std::optional<QString> scalePlu;
  bool isPack = false;
  bool active = true;
  std::optional<QString> brandId;
  std::optional<QString> brand;  // the brand's display name, where known
  QString stockUnit;
  bool isPinned = false;
  std::optional<double> minSaleQty;  // in price units
  std::optional<QString> imagePath;
  std::optional<CategoryEntity> category;
  QList<PackComponentEntity> packItems;  // empty unless it is a pack
  std::optional<QDateTime> updatedAt;    // last change on the server

  bool isWeighable() const { return saleType == QLatin1String("weight") || saleType == QLatin1String("volume"); }
  friend bool operator==(const ProductEntity&, const ProductEntity&) = default;
};

// A service of the catalogue; `unitPriceCents` is gross, per hour for an hourly service.
struct ServiceEntity {
  QString id;
  QString orgId;
  QString name;
  int64_t unitPriceCents = 0;
  int64_t netPriceCents = 0;
  double taxRatePct = 19;
  std::optional<QString> categoryId;
  QString pricingMode = QStringLiteral("fixed");  // "fixed" or "hourly"
  bool active = true;
  std::optional<QString> description;  // absent rather than empty
  std::optional<double> minDurationHours;  // absent unless above 0
  std::optional<CategoryEntity> category;
  std::optional<QDateTime> updatedAt;  // last change on the server

  bool isHourly() const { return pricingMode == QLatin1String("hourly"); }
  friend bool operator==(const ServiceEntity&, const ServiceEntity&) = default;
};

// A customer of the organisation's register. Optional texts are absent, never empty.
struct CustomerEntity {
  QString id;
  QString orgId;
  QString clientType;  // "person" or "company"
  QString rut;
  QString name;
  std::optional<QString> giro;
  std::optional<QString> phone;
  std::optional<QString> email;
  std::optional<QString> note;
  std::optional<QString> cityCode;
  std::optional<QString> commune;
  std::optional<QString> streetAddress;
  std::optional<QString> reference;  // apartment, office or house
  std::optional<QString> facebook;
  std::optional<QString> twitter;
  bool active = true;
  QStringList tags;  // what customer-tag promotions match
  std::optional<QDateTime> updatedAt;

  // Every type other than "company" counts as a person.
  bool isCompany() const { return clientType == QLatin1String("company"); }
  friend bool operator==(const CustomerEntity&, const CustomerEntity&) = default;
};

struct ActecoEntity {
  QString code;
  QString description;
  friend bool operator==(const ActecoEntity&, const ActecoEntity&) = default;
};

// Outcome of a lookup by RUT. `invalidCheckDigit`: the RUT is not known here and its
// check character does not match its digits, so it was not asked of the server.
struct CustomerLookup {
  enum class Kind { found, notFound, offline, invalidCheckDigit };
  Kind kind = Kind::notFound;
  CustomerEntity customer;  // when found

  static CustomerLookup found(CustomerEntity c) { return {Kind::found, std::move(c)}; }
  static CustomerLookup notFound() { return {Kind::notFound, {}}; }
  static CustomerLookup offline() { return {Kind::offline, {}}; }
  static CustomerLookup invalidCheckDigit() { return {Kind::invalidCheckDigit, {}}; }
};

}  // namespace morvia

Q_DECLARE_METATYPE(morvia::ProductEntity)
Q_DECLARE_METATYPE(morvia::ServiceEntity)
Q_DECLARE_METATYPE(morvia::CustomerEntity)
Q_DECLARE_METATYPE(morvia::ActecoEntity)
