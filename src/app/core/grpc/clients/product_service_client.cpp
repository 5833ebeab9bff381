// The methods of product service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/product_service_client.h"

namespace morvia {
MORVIA_API_PRODUCT(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
