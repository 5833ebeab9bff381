#pragma once
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace morvia {

// The terminal's enrolment: which server device it is, in which store, under which
// name and tax-document environment. Kept as the one row of device_info_local and as
// JSON under the preference key "device_info_backup".
struct DeviceInfoEntity {
  static constexpr const char* kProduction = "production";

  QString id;
  QString storeId;
  QString storeName;
  QString storeAddress;
  QString name;
  QString certFingerprint;
  bool active = true;
  QString createdAt;  // as the server wrote it, not parsed
  std::optional<QString> lastSeenAt;
  QString os;
  QString environment = QString::fromLatin1(kProduction);

  // A copy with the given store and environment fields replaced; the rest stays.
  DeviceInfoEntity copyWith(std::optional<QString> storeId = std::nullopt,
                            std::optional<QString> storeName = std::nullopt,
                            std::optional<QString> storeAddress = std::nullopt,
                            std::optional<QString> environment = std::nullopt) const;

  // The eleven keys in field order; "last_seen_at" left out when absent.
  nlohmann::ordered_json toJson() const;
  QString toJsonText() const;
  // Needs "id", "store_id", "name", "cert_fingerprint" and "created_at" as texts (else
  // none). Missing or null: store name, address and os are empty, active is true and
  // the environment is "production".
  static std::optional<DeviceInfoEntity> fromJson(const nlohmann::ordered_json& json);
  // None when the text is not a JSON object that fromJson accepts.
  static std::optional<DeviceInfoEntity> fromJsonText(const QString& text);

  friend bool operator==(const DeviceInfoEntity&, const DeviceInfoEntity&) = default;
};

}  // namespace morvia
