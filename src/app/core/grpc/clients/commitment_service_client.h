#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/commitment.pb.h"

namespace morvia {

// The client of CommitmentService (package "commitment"); its methods are the commitment rows of api_methods.h.
class CommitmentServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_COMMITMENT(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
