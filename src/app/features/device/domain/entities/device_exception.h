#pragma once
#include "core/grpc/grpc_error.h"
#include "core/providers/failure.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

// Refusals of the device service, each with the message shown to the user and its
// kind, read back by type (a Failure keeps the thrown object across copies).
class DeviceException : public Failure {
 public:
  enum class Kind { AlreadyRegistered, Unavailable, Timeout, Unknown, StoreChangeBlocked };

  DeviceException(Kind kind, const QString& message, int code = 0) : Failure(message, code), kind_(kind) {}
  Kind kind() const { return kind_; }
  static std::optional<Kind> kindOf(const Failure& failure);
  static bool isDeviceException(const Failure& failure) { return failure.is<DeviceException>(); }

 private:
  Kind kind_;
};

class DeviceAlreadyRegisteredException final : public DeviceException {
 public:
  DeviceAlreadyRegisteredException()
      : DeviceException(Kind::AlreadyRegistered, QStringLiteral("Este dispositivo ya está registrado."), 6) {}
};

class DeviceUnavailableException final : public DeviceException {
 public:
  DeviceUnavailableException()
      : DeviceException(Kind::Unavailable, grpcStatusMessage(grpc_status::kUnavailable, {}), grpc_status::kUnavailable) {}
};

class DeviceTimeoutException final : public DeviceException {
 public:
  DeviceTimeoutException()
      : DeviceException(Kind::Timeout, grpcStatusMessage(grpc_status::kDeadlineExceeded, {}), grpc_status::kDeadlineExceeded) {}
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

  StoreException(Kind kind, const QString& message, int code = 0) : Failure(message, code), kind_(kind) {}
  Kind kind() const { return kind_; }
  static std::optional<Kind> kindOf(const Failure& failure);
  static bool isStoreException(const Failure& failure) { return failure.is<StoreException>(); }

 private:
  Kind kind_;
};

class StoreUnavailableException final : public StoreException {
 public:
  StoreUnavailableException()
      : StoreException(Kind::Unavailable, grpcStatusMessage(grpc_status::kUnavailable, {}), grpc_status::kUnavailable) {}
};

class StoreTimeoutException final : public StoreException {
 public:
  StoreTimeoutException()
      : StoreException(Kind::Timeout, grpcStatusMessage(grpc_status::kDeadlineExceeded, {}), grpc_status::kDeadlineExceeded) {}
};

class UnknownStoreException final : public StoreException {
 public:
  UnknownStoreException(const QString& message, int code) : StoreException(Kind::Unknown, message, code) {}
};

// A store switch that may not happen now; the message says why.
class StoreSwitchBlockedException final : public Failure {
 public:
  explicit StoreSwitchBlockedException(const QString& message) : Failure(message) {}
  static bool isStoreSwitchBlocked(const Failure& failure) { return failure.is<StoreSwitchBlockedException>(); }
};

}  // namespace morvia
