// The methods of notification service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/notification_service_client.h"

namespace morvia {
MORVIA_API_NOTIFICATION(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
