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

// Written after the pull of the products entity ("ERROR" when that pull reported one).
inline constexpr Light productSync{"PRODUCT_SYNC_STATUS", "Sincronización de Catálogo"};
// Written after each sale upload run ("ERROR" when sales are still due at its end).
inline constexpr Light saleSync{"SALE_SYNC_STATUS", "Sincronización de Ventas"};

inline constexpr std::array<Light, 2> all{productSync, saleSync};

inline QString codeOf(const Light& light) { return QString::fromLatin1(light.code); }
inline QString nameOf(const Light& light) { return QString::fromUtf8(light.name); }

}  // namespace morvia::db::app_status
