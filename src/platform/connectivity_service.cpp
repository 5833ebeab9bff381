/*
 * Gives the abstract monitor its out-of-line destructor; subclasses supply the behaviour.
 */
#include "platform/connectivity_service.h"

namespace morvia::platform {
ConnectivityService::~ConnectivityService() = default;
}
