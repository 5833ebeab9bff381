#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/sii.pb.h"

namespace morvia {

// The client of SiiService (package "sii"); its methods are the sii rows of api_methods.h.
class SiiServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_SII(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
