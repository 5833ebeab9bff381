// The methods of service catalog service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/service_catalog_service_client.h"

namespace morvia {
MORVIA_API_SERVICECATALOG(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
