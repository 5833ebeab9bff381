#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/pricelist.pb.h"

namespace morvia {

// The client of PriceListService (package "pricelist"); its methods are the pricelist rows of api_methods.h.
class PriceListServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_PRICELIST(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
