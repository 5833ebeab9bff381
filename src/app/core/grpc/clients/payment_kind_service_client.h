#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/paymentkind.pb.h"

namespace morvia {

// The client of PaymentKindService (package "paymentkind"); its methods are the paymentkind rows of api_methods.h.
class PaymentKindServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_PAYMENTKIND(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
