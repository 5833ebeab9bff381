// The methods of dev tools service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/dev_tools_service_client.h"

namespace morvia {
MORVIA_API_DEVTOOLS(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
