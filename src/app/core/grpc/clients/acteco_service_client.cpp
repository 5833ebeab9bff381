// The methods of acteco service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/acteco_service_client.h"

namespace morvia {
MORVIA_API_ACTECO(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
