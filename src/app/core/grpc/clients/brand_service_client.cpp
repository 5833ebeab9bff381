// The methods of brand service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/brand_service_client.h"

namespace morvia {
MORVIA_API_BRAND(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
