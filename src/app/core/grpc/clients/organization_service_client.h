#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/organization.pb.h"

namespace morvia {

// The client of OrganizationService (package "organization"); its methods are the organization rows of api_methods.h.
class OrganizationServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_ORGANIZATION(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
