#pragma once
#include "core/session/api_clients.h"
#include "features/device/domain/entities/store_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

namespace morvia {

// The stores of the signed-in user's organisation (the server reads the organisation
// from the session token). Refusals become StoreExceptions worded as every feature
// words a failed call; other failures pass through as they came.
class StoreGrpcDatasource {
 public:
  explicit StoreGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  // In the server's order.
  [[nodiscard]] Future<QList<StoreEntity>> getStoresByOrg() const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

}  // namespace morvia
