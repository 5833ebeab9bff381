// The methods of promotion service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/promotion_service_client.h"

namespace morvia {
MORVIA_API_PROMOTION(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
