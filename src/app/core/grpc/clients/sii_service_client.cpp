// The methods of sii service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/sii_service_client.h"

namespace morvia {
MORVIA_API_SII(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
