// The methods of report service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/report_service_client.h"

namespace morvia {
MORVIA_API_REPORT(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
