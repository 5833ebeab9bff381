#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/brand.pb.h"

namespace morvia {

// The client of BrandService (package "brand"); its methods are the brand rows of api_methods.h.
class BrandServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_BRAND(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
