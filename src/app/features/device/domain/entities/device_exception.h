#pragma once
#include "core/providers/failure.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

// Refusals of the device service, each with the message shown to the user. The kind
// travels in the detail, so it survives copies on the way to the UI thread.
class DeviceException : public Failure {
 public:
  enum class Kind { AlreadyRegistered, Unavailable, Timeout, Unknown, StoreChangeBlocked };

  DeviceException(Kind kind, const QString& message, int code = 0);
  static std::optional<Kind> kindOf(const Failure& failure);
  static bool isDeviceException(const Failure& failure) { return kindOf(failure).has_value(); }
};

class DeviceAlreadyRegisteredException final : public DeviceException {
 public:
  DeviceAlreadyRegisteredException()
      : DeviceException(Kind::AlreadyRegistered, QStringLiteral("Este dispositivo ya está registrado."), 6) {}
};

class DeviceUnavailableException final : public DeviceException {
 public:
  DeviceUnavailableException() : DeviceException(Kind::Unavailable, QStringLiteral("No se pudo conectar con el servidor."), 14) {}
};

class DeviceTimeoutException final : public DeviceException {
 public:
  DeviceTimeoutException()
      : DeviceException(Kind::Timeout, QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo."), 4) {}
};

class UnknownDeviceException final : public DeviceException {
 public:
  UnknownDeviceException(const QString& message, int code) : DeviceException(Kind::Unknown, message, code) {}
};

// The server refused to move the terminal to another store (it has an open cash session).
class DeviceStoreChangeBlockedException final : public DeviceException {
 public:
  explicit DeviceStoreChangeBlockedException(const QString& message)
      : DeviceException(Kind::StoreChangeBlocked, message, 9) {}
};

// Refusals of the store service.
class StoreException : public Failure {
 public:
  enum class Kind { Unavailable, Timeout, Unknown };

  StoreException(Kind kind, const QString& message, int code = 0);
  static std::optional<Kind> kindOf(const Failure& failure);
  static bool isStoreException(const Failure& failure) { return kindOf(failure).has_value(); }
};

class StoreUnavailableException final : public StoreException {
 public:
  StoreUnavailableException() : StoreException(Kind::Unavailable, QStringLiteral("No se pudo conectar con el servidor."), 14) {}
};

class StoreTimeoutException final : public StoreException {
 public:
  StoreTimeoutException()
      : StoreException(Kind::Timeout, QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo."), 4) {}
};

class UnknownStoreException final : public StoreException {
 public:
  UnknownStoreException(const QString& message, int code) : StoreException(Kind::Unknown, message, code) {}
};

// A store switch that may not happen now; the message says why.
class StoreSwitchBlockedException final : public Failure {
 public:
  explicit StoreSwitchBlockedException(const QString& message);
  static bool isStoreSwitchBlocked(const Failure& failure);
};

// The server's status message, or "Error desconocido (<code>)" when it sent none.
QString serverMessageOrUnknown(const Failure& failure);

}  // namespace morvia
