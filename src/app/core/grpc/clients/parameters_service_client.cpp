// The methods of parameters service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/parameters_service_client.h"

namespace morvia {
MORVIA_API_PARAMETERS(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
