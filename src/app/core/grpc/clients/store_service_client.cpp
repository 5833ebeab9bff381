// The methods of store service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/store_service_client.h"

namespace morvia {
MORVIA_API_STORE(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
