#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/customer.pb.h"

namespace morvia {

// The client of CustomerService (package "customer"); its methods are the customer rows of api_methods.h.
class CustomerServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_CUSTOMER(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
