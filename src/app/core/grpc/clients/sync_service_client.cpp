// The methods of sync service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/sync_service_client.h"

namespace morvia {
MORVIA_API_SYNC(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
