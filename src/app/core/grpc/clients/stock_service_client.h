#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/stock.pb.h"

namespace morvia {

// The client of StockService (package "stock"); its methods are the stock rows of api_methods.h.
class StockServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_STOCK(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
