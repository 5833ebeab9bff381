/*
 * Turns the enrolment record into JSON and back, and makes changed copies of it. Writing goes from
 * toJson() to dumped text; reading goes from parsed text through fromJson(), which rejects the
 * whole record when a field has the wrong type instead of returning a partly filled one. Bad input
 * is reported as none, not by an exception.
 */
#include "features/device/domain/entities/device_info_entity.h"

#include <nlohmann/json.hpp>

namespace morvia {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// Missing, null and non-text values all come out as none; an empty text is accepted.
std::optional<QString> requiredText(const nlohmann::ordered_json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// A text that may be missing or null; anything else that is not a text fails.
bool optionalText(const nlohmann::ordered_json& json, const char* key, std::optional<QString>& out) {
  // The result tells whether the value is acceptable, and `out` tells whether there is one: null
  // gives true with `out` reset, the number 5 gives false.
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) {
    out.reset();
    return true;
  }
  if (!it->is_string()) return false;
  out = QString::fromStdString(it->get<std::string>());
  return true;
}

}  // namespace

DeviceInfoEntity DeviceInfoEntity::copyWith(std::optional<QString> newStoreId, std::optional<QString> newStoreName,
                                            std::optional<QString> newStoreAddress,
                                            std::optional<QString> newEnvironment) const {
  // An absent argument keeps the field, whereas a present but empty QString overwrites it with an
  // empty text.
  DeviceInfoEntity copy = *this;
  if (newStoreId) copy.storeId = *newStoreId;
  if (newStoreName) copy.storeName = *newStoreName;
  if (newStoreAddress) copy.storeAddress = *newStoreAddress;
  if (newEnvironment) copy.environment = *newEnvironment;
  return copy;
}

nlohmann::ordered_json DeviceInfoEntity::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["id"] = utf8(id);
  json["store_id"] = utf8(storeId);
  json["store_name"] = utf8(storeName);
  json["store_address"] = utf8(storeAddress);
  json["name"] = utf8(name);
  json["cert_fingerprint"] = utf8(certFingerprint);
  json["active"] = active;
  json["created_at"] = utf8(createdAt);
  if (lastSeenAt) json["last_seen_at"] = utf8(*lastSeenAt);
  json["os"] = utf8(os);
  json["environment"] = utf8(environment);
  return json;
}

// dump() throws on text that is not valid UTF-8, which is why toJson() passes each QString through
// utf8().
QString DeviceInfoEntity::toJsonText() const { return QString::fromStdString(toJson().dump()); }

std::optional<DeviceInfoEntity> DeviceInfoEntity::fromJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) return std::nullopt;
  auto id = requiredText(json, "id");
  auto storeId = requiredText(json, "store_id");
  auto name = requiredText(json, "name");
  auto fingerprint = requiredText(json, "cert_fingerprint");
  auto createdAt = requiredText(json, "created_at");
  if (!id || !storeId || !name || !fingerprint || !createdAt) return std::nullopt;

  DeviceInfoEntity entity;
  entity.id = *id;
  entity.storeId = *storeId;
  entity.name = *name;
  entity.certFingerprint = *fingerprint;
  entity.createdAt = *createdAt;
  std::optional<QString> storeName, storeAddress, os, environment;
  // The last-seen time goes straight into the entity because it stays optional there; the other
  // four need a default for none.
  if (!optionalText(json, "store_name", storeName) || !optionalText(json, "store_address", storeAddress) ||
      !optionalText(json, "os", os) || !optionalText(json, "environment", environment) ||
      !optionalText(json, "last_seen_at", entity.lastSeenAt))
    return std::nullopt;
  entity.storeName = storeName.value_or(QString());
  entity.storeAddress = storeAddress.value_or(QString());
  entity.os = os.value_or(QString());
  // The default replaces only a missing or null environment; an empty text stays empty.
  entity.environment = environment.value_or(QString::fromLatin1(kProduction));
  auto active = json.find("active");
  // Without a usable key the member's initial true stands; a value such as "true" in quotes or 1
  // rejects the record.
  if (active != json.end() && !active->is_null()) {
    if (!active->is_boolean()) return std::nullopt;
    entity.active = active->get<bool>();
  }
  return entity;
}

std::optional<DeviceInfoEntity> DeviceInfoEntity::fromJsonText(const QString& text) {
  // With exceptions off, a syntax error yields a discarded value, which must be tested before use.
  const auto json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return std::nullopt;
  return fromJson(json);
}

}  // namespace morvia
