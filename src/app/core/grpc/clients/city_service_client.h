#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/city.pb.h"

namespace morvia {

// The client of CityService (package "city"); its methods are the city rows of api_methods.h.
class CityServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_CITY(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
