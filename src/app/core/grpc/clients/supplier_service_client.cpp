// The methods of supplier service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/supplier_service_client.h"

namespace morvia {
MORVIA_API_SUPPLIER(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
