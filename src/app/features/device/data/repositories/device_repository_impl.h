/*
 * Puts the store and device datasources behind one DeviceRepository. Listing stores is handed
 * straight to its datasource, while the record of a registration is completed with the chosen
 * store before the caller gets it.
 */
#pragma once
#include "features/device/data/datasources/device_grpc_datasource.h"
#include "features/device/data/datasources/store_grpc_datasource.h"
#include "features/device/domain/repositories/device_repository.h"
#include "platform/future.h"

#include <memory>

namespace morvia {

class DeviceRepositoryImpl final : public DeviceRepository {
 public:
  // Neither pointer is checked before use, so both must be non-null.
  DeviceRepositoryImpl(std::shared_ptr<StoreGrpcDatasource> stores, std::shared_ptr<DeviceGrpcDatasource> devices)
      : stores_(std::move(stores)), devices_(std::move(devices)) {}

  // The server's record with the chosen store's name and address, in "production".
  [[nodiscard]] Future<DeviceInfoEntity> registerDevice(const QString& certFingerprint, const QString& name, const QString& os,
                                           const StoreEntity& store) override;
  [[nodiscard]] Future<QList<StoreEntity>> getStoresByOrg() override { return stores_->getStoresByOrg(); }

 private:
  std::shared_ptr<StoreGrpcDatasource> stores_;
  std::shared_ptr<DeviceGrpcDatasource> devices_;
};

}  // namespace morvia
