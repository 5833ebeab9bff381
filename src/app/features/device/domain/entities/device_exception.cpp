#include "features/device/domain/entities/device_exception.h"

namespace morvia {

namespace {

const QString kDevicePrefix = QStringLiteral("device-exception ");
const QString kStorePrefix = QStringLiteral("store-exception ");
const QString kSwitchBlocked = QStringLiteral("store-switch-blocked");

template <class Kind>
std::optional<Kind> kindIn(const Failure& failure, const QString& prefix, Kind last) {
  if (!failure.detail().startsWith(prefix)) return std::nullopt;
  bool ok = false;
  const int value = failure.detail().mid(prefix.size()).toInt(&ok);
  if (!ok || value < 0 || value > static_cast<int>(last)) return std::nullopt;
  return static_cast<Kind>(value);
}

}  // namespace

DeviceException::DeviceException(Kind kind, const QString& message, int code)
    : Failure(message, code, kDevicePrefix + QString::number(static_cast<int>(kind))) {}

std::optional<DeviceException::Kind> DeviceException::kindOf(const Failure& failure) {
  return kindIn(failure, kDevicePrefix, Kind::StoreChangeBlocked);
}

StoreException::StoreException(Kind kind, const QString& message, int code)
    : Failure(message, code, kStorePrefix + QString::number(static_cast<int>(kind))) {}

std::optional<StoreException::Kind> StoreException::kindOf(const Failure& failure) {
  return kindIn(failure, kStorePrefix, Kind::Unknown);
}

StoreSwitchBlockedException::StoreSwitchBlockedException(const QString& message)
    : Failure(message, 0, kSwitchBlocked) {}

bool StoreSwitchBlockedException::isStoreSwitchBlocked(const Failure& failure) {
  return failure.detail() == kSwitchBlocked;
}

QString serverMessageOrUnknown(const Failure& failure) {
  if (!failure.message().isEmpty()) return failure.message();
  return QStringLiteral("Error desconocido (") + QString::number(failure.code()) + QLatin1Char(')');
}

}  // namespace morvia
