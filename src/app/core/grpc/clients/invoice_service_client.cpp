// The methods of invoice service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/invoice_service_client.h"

namespace morvia {
MORVIA_API_INVOICE(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
