#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/user.pb.h"

namespace morvia {

// The client of UserService (package "user"); its methods are the user rows of api_methods.h.
class UserServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_USER(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
