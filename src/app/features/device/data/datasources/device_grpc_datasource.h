#pragma once
#include "core/session/api_clients.h"
#include "features/device/domain/entities/device_info_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

namespace morvia {

// The device service of the central server, on a fresh client per call. Refusals
// become DeviceExceptions (6 already registered; 9 on a store change, blocked; any
// other status unknown, keeping the call's kind); failures that are not gRPC failures
// pass through as they came.
class DeviceGrpcDatasource {
 public:
  explicit DeviceGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  // The enrolled terminal as the server answers it: no store name or address yet,
  // environment "production".
  [[nodiscard]] Future<DeviceInfoEntity> registerDevice(const QString& certFingerprint, const QString& name,
                                           const QString& os, const QString& storeId) const;
  // Moves the terminal to `storeId`; the answer is not read.
  [[nodiscard]] Future<void> updateDeviceStore(const QString& deviceId, const QString& storeId) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

}  // namespace morvia
