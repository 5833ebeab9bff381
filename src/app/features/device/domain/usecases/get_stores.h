/*
 * Wraps the repository's store listing in a callable object.
 */
#pragma once
#include "features/device/domain/repositories/device_repository.h"
#include "platform/future.h"

#include <memory>

namespace morvia {

class GetStores {
 public:
  // Shares ownership of the repository, which must not be null because each call dereferences it.
  explicit GetStores(std::shared_ptr<DeviceRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] Future<QList<StoreEntity>> operator()() const { return repository_->getStoresByOrg(); }

 private:
  std::shared_ptr<DeviceRepository> repository_;
};

}  // namespace morvia
