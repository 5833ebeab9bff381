// The methods of device service's client, expanded from its rows of api_methods.h.
#include "core/grpc/clients/device_service_client.h"

namespace morvia {
MORVIA_API_DEVICE(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
