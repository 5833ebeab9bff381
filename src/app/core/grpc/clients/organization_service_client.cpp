// The methods of organization service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/organization_service_client.h"

namespace morvia {
MORVIA_API_ORGANIZATION(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
