/*
 * Holds just the interface's destructor; subclasses supply the machine's values.
 */
#include "platform/device_info_service.h"

namespace morvia::platform {
DeviceInfoService::~DeviceInfoService() = default;
}
