// The methods of stock service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/stock_service_client.h"

namespace morvia {
MORVIA_API_STOCK(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
