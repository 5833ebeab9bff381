#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/store.pb.h"

namespace morvia {

// The client of StoreService (package "store"); its methods are the store rows of api_methods.h.
class StoreServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_STORE(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
