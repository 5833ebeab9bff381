// The methods of auth service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/auth_service_client.h"

namespace morvia {
MORVIA_API_AUTH(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
