#include "core/security/keychain_device_key_store.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/on_ui.h"
#include "core/security/crypto.h"
#include "platform/secure_storage_service.h"

namespace morvia {

namespace {
using platform::SecureStorageResult;

const QString kLogTag = QStringLiteral("security");
// Shown after "no se pudo ... el Keychain: ". The keychain's own text is English and
// technical: it goes to the log and the failure's detail, never into the message.
const QString kUnavailable = QStringLiteral("el almacén seguro no está disponible");

KeychainUnreachableException keychainFailure(const QString& prefix, const SecureStorageResult& r) {
  AppLogger::warn(kLogTag, prefix + kUnavailable + (r.detail.isEmpty() ? QString() : QStringLiteral(" (") + r.detail + QLatin1Char(')')));
  return KeychainUnreachableException(prefix + kUnavailable, r.detail);
}

const QString kStoreGone = QStringLiteral("no hay almacén seguro");
}  // namespace

KeychainDeviceKeyStore::KeychainDeviceKeyStore(platform::SecureStorageService* storage) : storage_(storage) {}

Future<std::optional<QByteArray>> KeychainDeviceKeyStore::read() {
  const QString prefix = QStringLiteral("no se pudo leer el Keychain: ");
  if (!storage_) return failedFuture<std::optional<QByteArray>>(KeychainUnreachableException(prefix + kStoreGone));
  // A pure mapping of the result: it touches no shared state, so it may run on
  // whichever thread finishes the keychain job.
  return storage_->read(QString::fromLatin1(kEntry)).then([prefix](const SecureStorageResult& r) -> std::optional<QByteArray> {
    if (r.notFound()) return std::nullopt;
    if (!r.ok()) throw keychainFailure(prefix, r);
    auto key = crypto::decodeBase64Strict(r.value.toLatin1());
    if (!key)
      throw DeviceKeyStoreException(QStringLiteral("la clave del Keychain está dañada"));
    return *key;
  });
}

Future<void> KeychainDeviceKeyStore::write(const QByteArray& key) {
  const QString prefix = QStringLiteral("no se pudo escribir el Keychain: ");
  if (!storage_) return failedFuture<void>(KeychainUnreachableException(prefix + kStoreGone));
  return storage_->write(QString::fromLatin1(kEntry), QString::fromLatin1(key.toBase64()))
      .then([prefix](const SecureStorageResult& r) {
        if (!r.ok()) throw keychainFailure(prefix, r);
      });
}

}  // namespace morvia
