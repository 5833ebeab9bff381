/*
 * Compiles the window interface's destructor into the platform library.
 */
#include "platform/window_manager_service.h"

namespace morvia::platform {
WindowManagerService::~WindowManagerService() = default;
}
