#pragma once
#include "core/providers/scope.h"
#include "features/device/domain/entities/store_entity.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

namespace morvia {

// The stores of the signed-in user's organisation (the server reads the organisation
// from the session token). Refusals become StoreExceptions (14 unavailable, 4 time-out,
// any other status unknown); other failures pass through as they came.
class StoreGrpcDatasource {
 public:
  explicit StoreGrpcDatasource(Scope& scope) : scope_(scope) {}

  // In the server's order.
  QFuture<QList<StoreEntity>> getStoresByOrg() const;

 private:
  Scope& scope_;
};

}  // namespace morvia
