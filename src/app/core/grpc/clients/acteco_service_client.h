#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/acteco.pb.h"

namespace morvia {

// The client of ActecoService (package "acteco"); its methods are the acteco rows of api_methods.h.
class ActecoServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_ACTECO(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
