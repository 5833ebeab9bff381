#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/parameters.pb.h"

namespace morvia {

// The client of ParametersService (package "parameters"); its methods are the parameters rows of api_methods.h.
class ParametersServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_PARAMETERS(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
