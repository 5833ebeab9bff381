#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/purchase.pb.h"

namespace morvia {

// The client of PurchaseService (package "purchase"); its methods are the purchase rows of api_methods.h.
class PurchaseServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_PURCHASE(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
