// The methods of shift service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/shift_service_client.h"

namespace morvia {
MORVIA_API_SHIFT(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
