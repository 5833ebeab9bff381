#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/sync.pb.h"

namespace morvia {

// The client of SyncService (package "sync"); its methods are the sync rows of api_methods.h.
class SyncServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_SYNC(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
