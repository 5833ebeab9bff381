#pragma once
// Values of the customer register that its screens, use cases and client pass around;
// the customer itself is the shared CustomerEntity.
#include "domain/catalog_entities.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace morvia {

// What a customer form sends: every editable field. Absent optional texts go to the
// server as "".
struct CustomerFields {
  QString clientType = QStringLiteral("person");
  QString rut;
  QString name;
  std::optional<QString> giro;
  std::optional<QString> phone;
  std::optional<QString> email;
  std::optional<QString> note;
  std::optional<QString> cityCode;
  std::optional<QString> commune;
  std::optional<QString> streetAddress;
  std::optional<QString> reference;
  std::optional<QString> facebook;
  std::optional<QString> twitter;
  QStringList tags;
  friend bool operator==(const CustomerFields&, const CustomerFields&) = default;
};

// One page of the server's customer list: the customers returned and the count of all
// that match.
struct CustomerPage {
  QList<CustomerEntity> customers;
  int total = 0;
};

// A city of the reference list that customer addresses use.
struct CityEntity {
  QString code;
  QString name;
  friend bool operator==(const CityEntity&, const CityEntity&) = default;
};

}  // namespace morvia
