#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/supplier.pb.h"

namespace morvia {

// The client of SupplierService (package "supplier"); its methods are the supplier rows of api_methods.h.
class SupplierServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_SUPPLIER(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
