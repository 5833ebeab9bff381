#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/product.pb.h"

namespace morvia {

// The client of ProductService (package "product"); its methods are the product rows of api_methods.h.
class ProductServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_PRODUCT(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
