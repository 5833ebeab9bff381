#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/device.pb.h"

namespace morvia {

// The client of DeviceService (package "device"); its methods are the device rows of api_methods.h.
class DeviceServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_DEVICE(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
