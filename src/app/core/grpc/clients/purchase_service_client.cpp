// The methods of purchase service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/purchase_service_client.h"

namespace morvia {
MORVIA_API_PURCHASE(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
