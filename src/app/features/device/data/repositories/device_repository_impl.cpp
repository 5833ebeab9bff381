/*
 * Enrols through the device datasource, then completes the answered record from the store the
 * caller chose.
 */
#include "features/device/data/repositories/device_repository_impl.h"
#include "platform/future.h"

namespace morvia {

Future<DeviceInfoEntity> DeviceRepositoryImpl::registerDevice(const QString& certFingerprint, const QString& name,
                                                               const QString& os, const StoreEntity& store) {
  return devices_->registerDevice(certFingerprint, name, os, store.id)
      .then(QtFuture::Launch::Sync, [store](const DeviceInfoEntity& registered) {
        // The nullopt keeps the server's store id; the other three fields are overwritten whatever
        // the answer held.
        return registered.copyWith(std::nullopt, store.name, store.address,
                                   QString::fromLatin1(DeviceInfoEntity::kProduction));
      });
}

}  // namespace morvia
