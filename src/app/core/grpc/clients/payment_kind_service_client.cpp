// The methods of payment kind service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/payment_kind_service_client.h"

namespace morvia {
MORVIA_API_PAYMENTKIND(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
