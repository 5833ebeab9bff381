#pragma once
#include "core/grpc/clients/client_macros.h"
#include "proto/notification.pb.h"

namespace morvia {

// The client of NotificationService (package "notification"); its methods are the notification rows of api_methods.h.
class NotificationServiceClient : public ServiceClient {
 public:
  using ServiceClient::ServiceClient;
  MORVIA_API_NOTIFICATION(MORVIA_CLIENT_DECLARE)
};

}  // namespace morvia
