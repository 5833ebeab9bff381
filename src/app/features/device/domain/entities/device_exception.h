#pragma once
#include "core/providers/failure.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

// Refusals of the device service, each with the message shown to the user and its
// kind, read back after any copy (a Failure keeps the thrown object). A refused call
// keeps how it failed (callFailure(): a time-out, no connection, ...). Screens show the
// message of any kind alike; the store switch alone tells apart a move the server
// refuses because of an open cash session.
class DeviceException : public Failure {
 public:
  enum class Kind {
    AlreadyRegistered,
    Unknown,  // any other refusal, worded as every feature words it; callFailure() tells how
    StoreChangeBlocked,
  };

  DeviceException(Kind kind, const QString& message, int code = 0) : Failure(message, code), kind_(kind) {}
  DeviceException(Kind kind, const QString& message, const Failure& call) : Failure(message, call), kind_(kind) {}
  Kind kind() const { return kind_; }
  static std::optional<Kind> kindOf(const Failure& failure);
  static bool isDeviceException(const Failure& failure) { return failure.is<DeviceException>(); }

 private:
  Kind kind_;
};

// The server refused to move the terminal to another store (it has an open cash session).
class DeviceStoreChangeBlockedException final : public DeviceException {
 public:
  DeviceStoreChangeBlockedException(const QString& message, const Failure& call)
      : DeviceException(Kind::StoreChangeBlocked, message, call) {}
};

// Refusals of the store service, worded as every feature words a failed call; the call's
// kind is callFailure().
class StoreException : public Failure {
 public:
  using Failure::Failure;
  static bool isStoreException(const Failure& failure) { return failure.is<StoreException>(); }
};

// A store switch that may not happen now; the message says why.
class StoreSwitchBlockedException final : public Failure {
 public:
  explicit StoreSwitchBlockedException(const QString& message) : Failure(message) {}
  static bool isStoreSwitchBlocked(const Failure& failure) { return failure.is<StoreSwitchBlockedException>(); }
};

}  // namespace morvia
