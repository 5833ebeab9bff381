// The methods of price list service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/price_list_service_client.h"

namespace morvia {
MORVIA_API_PRICELIST(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
