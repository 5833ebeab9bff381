#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/promotion.pb.h"

namespace morvia {

// The client of PromotionService (package "promotion"); its methods are the promotion rows of api_methods.h.
class PromotionServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_PROMOTION(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
