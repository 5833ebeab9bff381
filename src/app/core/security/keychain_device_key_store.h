#pragma once
#include "core/security/device_key_store.h"
#include "platform/future.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

namespace morvia::platform {
class SecureStorageService;
}

namespace morvia {

// The device key in the platform keychain: Base64 text under one entry. A keychain that
// cannot be reached is an error (DeviceKeyStoreException), never "no key".
class KeychainDeviceKeyStore final : public DeviceKeyStore {
 public:
  static constexpr const char* kEntry = "morvia_device_key_v1";

  explicit KeychainDeviceKeyStore(platform::SecureStorageService* storage);

  [[nodiscard]] Future<std::optional<QByteArray>> read() override;
  [[nodiscard]] Future<void> write(const QByteArray& key) override;

 private:
  QPointer<platform::SecureStorageService> storage_;
};

}  // namespace morvia
