// The methods of category service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/category_service_client.h"

namespace morvia {
MORVIA_API_CATEGORY(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
