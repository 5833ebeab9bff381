#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/auth.pb.h"

namespace morvia {

// The client of AuthService (package "auth"); its methods are the auth rows of api_methods.h.
class AuthServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_AUTH(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
