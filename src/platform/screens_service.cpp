/*
 * Compiles the screens interface's destructor into the platform library.
 */
#include "platform/screens_service.h"

namespace morvia::platform {
ScreensService::~ScreensService() = default;
}
