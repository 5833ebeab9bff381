#pragma once
#include "features/device/domain/entities/device_info_entity.h"
#include "features/device/domain/entities/store_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

namespace morvia {

class DeviceRepository {
 public:
  virtual ~DeviceRepository() = default;
  // Enrols the machine in `store`, naming its operating system `os` ("macos", "windows"
  // or "linux").
  [[nodiscard]] virtual Future<DeviceInfoEntity> registerDevice(const QString& certFingerprint, const QString& name,
                                                   const QString& os, const StoreEntity& store) = 0;
  [[nodiscard]] virtual Future<QList<StoreEntity>> getStoresByOrg() = 0;
};

}  // namespace morvia
