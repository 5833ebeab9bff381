#pragma once
#include "core/providers/failure.h"
#include "platform/future.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>

#include <optional>

namespace morvia {

// The per-terminal key that seals the signing material. It lives only in the platform's
// secure store: there is deliberately no file fallback, so a copied database does not
// open on another machine and the key never sits on disk in the clear.
class DeviceKeyStore {
 public:
  virtual ~DeviceKeyStore();
  // The stored key bytes, or none when nothing is stored. Fails with DeviceKeyStoreException.
  [[nodiscard]] virtual Future<std::optional<QByteArray>> read() = 0;
  // Stores (or replaces) the key. Fails with DeviceKeyStoreException.
  [[nodiscard]] virtual Future<void> write(const QByteArray& key) = 0;
};

class DeviceKeyStoreException : public Failure {
 public:
  static constexpr int kCode = -4108;
  explicit DeviceKeyStoreException(const QString& message, const QString& detail = {})
      : Failure(message, kCode, detail) {}
  static bool is(const Failure& f) { return f.is<DeviceKeyStoreException>(); }
  static QString describe(const Failure& f) { return QStringLiteral("DeviceKeyStoreException: ") + f.message(); }
};

// The keychain itself could not be reached (no Secret Service on the session bus, a
// locked keyring, no answer in time), as opposed to a key that is missing or damaged.
class KeychainUnreachableException : public DeviceKeyStoreException {
 public:
  using DeviceKeyStoreException::DeviceKeyStoreException;
};

}  // namespace morvia
