#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/sale.pb.h"

namespace morvia {

// The client of SaleService (package "sale"); its methods are the sale rows of api_methods.h.
class SaleServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_SALE(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
