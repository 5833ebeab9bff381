/*
 * Fetches the organisation's stores over gRPC and turns each item of the answer into a
 * StoreEntity. The request is sent with no field set, and a failed call goes through
 * rethrowAs<StoreException>.
 */
#include "features/device/data/datasources/store_grpc_datasource.h"

#include "core/session/api_clients.h"
#include "core/grpc/clients/store_service_client.h"
#include "core/grpc/mapped_call.h"
#include "features/device/domain/entities/device_exception.h"
#include "core/utils/wire_text.h"

namespace morvia {

Future<QList<StoreEntity>> StoreGrpcDatasource::getStoresByOrg() const {
  return mappedCall(clients_->make<StoreServiceClient>()
      .getStoresByOrg(store::GetStoresByOrgRequest()), rethrowAs<StoreException>(), [](const store::GetStoresByOrgResponse& answer) {
                QList<StoreEntity> stores;
        for (const auto& item : answer.stores()) {
          // Filled by position, so the order must follow StoreEntity's fields: the two empty texts
          // stand for commune and city.
          stores.append(StoreEntity{cappedFromWire(item.id()), cappedFromWire(item.name()),
                                    cappedFromWire(item.address()), QString(), QString(),
                                    cappedFromWire(item.price_list_id())});
        }
        return stores;
      });
}

}  // namespace morvia
