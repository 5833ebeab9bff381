#pragma once
// Entities of the catalogue, the customer register and the activity-code catalogue that
// several features and the shared widgets pass around. They carry the fields those read
// or pass on; the features that own them extend them.
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

struct ProductEntity {
  QString id;
  QString name;
  QString sku;
  int64_t unitPriceGross = 0;  // hundredths of a peso
  bool isPack = false;
  friend bool operator==(const ProductEntity&, const ProductEntity&) = default;
};

struct CustomerEntity {
  QString id;
  QString orgId;
  QString clientType;  // "person" or "company"
  QString rut;
  QString name;
  std::optional<QString> giro;
  bool active = true;
  friend bool operator==(const CustomerEntity&, const CustomerEntity&) = default;
};

struct ActecoEntity {
  QString code;
  QString description;
  friend bool operator==(const ActecoEntity&, const ActecoEntity&) = default;
};

// Outcome of a lookup by RUT.
struct CustomerLookup {
  enum class Kind { found, notFound, offline };
  Kind kind = Kind::notFound;
  CustomerEntity customer;  // when found

  static CustomerLookup found(CustomerEntity c) { return {Kind::found, std::move(c)}; }
  static CustomerLookup notFound() { return {Kind::notFound, {}}; }
  static CustomerLookup offline() { return {Kind::offline, {}}; }
};

}  // namespace morvia

Q_DECLARE_METATYPE(morvia::ProductEntity)
Q_DECLARE_METATYPE(morvia::CustomerEntity)
Q_DECLARE_METATYPE(morvia::ActecoEntity)
