/*
 * Wraps enrolment in a callable object that supplies the operating system's name itself, so
 * callers pass only the fingerprint, the name and the store.
 */
#pragma once
#include "core/utils/host_os.h"
#include "features/device/domain/repositories/device_repository.h"
#include "platform/future.h"

#include <memory>

namespace morvia {

class RegisterDevice {
 public:
  // The repository is shared and must not be null, since it is used unchecked.
  explicit RegisterDevice(std::shared_ptr<DeviceRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] Future<DeviceInfoEntity> operator()(const QString& certFingerprint, const QString& name,
                                       const StoreEntity& store) const {
    return repository_->registerDevice(certFingerprint, name, hostOsName(), store);
  }

 private:
  std::shared_ptr<DeviceRepository> repository_;
};

}  // namespace morvia
