#pragma once
// The status lights kept in app_status: each code with its display name, and the two
// values a light takes. The sync engine writes them; the home screen's icon watches.
#include <QtCore/QString>

#include <array>

namespace morvia::db::app_status {

inline const QString ok = QStringLiteral("OK");
inline const QString error = QStringLiteral("ERROR");

struct Light {
  const char* code;
  const char* name;  // UTF-8
};

// Written by the start-up sync once the catalogue entities are pulled ("ERROR" when any
// of them failed: brands, products, services, customers, promotions, price lists).
inline constexpr Light productSync{"PRODUCT_SYNC_STATUS", "Sincronización de Catálogo"};
// Written by the start-up sync once what a sale needs to be issued is pulled ("ERROR"
// when any of it failed: the emitter's settings, the certificate and its signing
// material, the parameters, payment kinds, cities and activity codes).
inline constexpr Light issuingSync{"ISSUING_SYNC_STATUS", "Sincronización de Emisión"};
// Written after each sale upload run ("ERROR" when sales are still due at its end).
inline constexpr Light saleSync{"SALE_SYNC_STATUS", "Sincronización de Ventas"};

inline constexpr std::array<Light, 3> all{productSync, issuingSync, saleSync};

inline QString codeOf(const Light& light) { return QString::fromLatin1(light.code); }
inline QString nameOf(const Light& light) { return QString::fromUtf8(light.name); }

}  // namespace morvia::db::app_status
