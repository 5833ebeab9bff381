// The methods of commitment service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/commitment_service_client.h"

namespace morvia {
MORVIA_API_COMMITMENT(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
