// The methods of city service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/city_service_client.h"

namespace morvia {
MORVIA_API_CITY(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
