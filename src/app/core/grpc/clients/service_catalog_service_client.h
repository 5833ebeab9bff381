#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/servicecatalog.pb.h"

namespace morvia {

// The client of ServiceCatalogService (package "servicecatalog"); its methods are the servicecatalog rows of api_methods.h.
class ServiceCatalogServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_SERVICECATALOG(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
