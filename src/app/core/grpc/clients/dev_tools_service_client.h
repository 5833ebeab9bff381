#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/devtools.pb.h"

namespace morvia {

// The client of DevToolsService (package "devtools"); its methods are the devtools rows of api_methods.h.
class DevToolsServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_DEVTOOLS(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
