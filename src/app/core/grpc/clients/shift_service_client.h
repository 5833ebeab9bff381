#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/shift.pb.h"

namespace morvia {

// The client of ShiftService (package "shift"); its methods are the shift rows of api_methods.h.
class ShiftServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_SHIFT(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
