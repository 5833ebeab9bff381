// The methods of user service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/user_service_client.h"

namespace morvia {
MORVIA_API_USER(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
