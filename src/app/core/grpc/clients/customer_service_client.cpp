// The methods of customer service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/customer_service_client.h"

namespace morvia {
MORVIA_API_CUSTOMER(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
