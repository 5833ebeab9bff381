#pragma once
#include "core/security/device_key_store.h"
#include "core/security/signing_material.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

namespace morvia {

// Seals the tax-signing certificate for storage in the local database and opens it
// again for signing. AES-256-GCM under the device key; the caller's context (the
// organisation id) is authenticated with it, so material sealed for one organisation
// does not open for another. Sealed text: "v1:" + Base64(nonce[12] | cipher text | tag[16]).
// Every failure about the material or the key is a SigningMaterialUnavailable.
// Lives on the UI thread; results arrive through the event loop.
class SigningMaterialVault : public QObject {
 public:
  // `store` may be null: a platform without a secure store cannot keep the certificate.
  explicit SigningMaterialVault(std::shared_ptr<DeviceKeyStore> store, QObject* parent = nullptr);
  ~SigningMaterialVault() override;

  bool hasKeyStore() const { return store_ != nullptr; }

  // Creates the device key when the terminal has none yet.
  [[nodiscard]] Future<QString> seal(const QString& context, const SigningMaterial& material);
  // Never creates a key.
  [[nodiscard]] Future<SigningMaterial> open(const QString& context, const QString& sealed);
  // False when `open` fails with SigningMaterialUnavailable; other failures pass on.
  [[nodiscard]] Future<bool> canOpen(const QString& context, const QString& sealed);
  // Whether the keychain answers at all (with a key or without one): fails with
  // SigningKeychainUnreachable when it cannot be reached. Creates nothing and caches
  // nothing, so a keychain that comes back is seen at the next call.
  [[nodiscard]] Future<void> checkKeyStore();

 private:
  struct Resolution;
  // One key resolution is shared by every caller until it fails; the first caller's
  // `create` decides whether a missing key is created.
  [[nodiscard]] Future<QByteArray> resolveKey(bool create);

  std::shared_ptr<DeviceKeyStore> store_;
  std::shared_ptr<Resolution> cached_;
};

}  // namespace morvia
