#pragma once
#include "core/providers/scope.h"
#include "core/security/secure_storage_provider.h"
#include "core/security/device_key_store.h"
#include "core/security/keychain_device_key_store.h"
#include "core/security/signing_material_vault.h"
#include "platform/secure_storage_service.h"

#include <memory>
#include <stdexcept>

namespace morvia {

// The device key store of the platform: the keychain store over the secure store, or
// none without a secure store (the vault then reports the certificate as unavailable;
// there is no file fallback).
inline const Provider<DeviceKeyStore> deviceKeyStoreProvider{
    [](Scope& s) -> std::shared_ptr<DeviceKeyStore> {
      auto storage = s.read(secureStorageServiceProvider);
      if (!storage) return nullptr;
      return std::make_shared<KeychainDeviceKeyStore>(storage.get());
    },
    "deviceKeyStoreProvider"};

inline const Provider<SigningMaterialVault> signingMaterialVaultProvider{
    [](Scope& s) { return std::make_shared<SigningMaterialVault>(s.read(deviceKeyStoreProvider)); },
    "signingMaterialVaultProvider"};

}  // namespace morvia
