// The methods of sale service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/sale_service_client.h"

namespace morvia {
MORVIA_API_SALE(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
