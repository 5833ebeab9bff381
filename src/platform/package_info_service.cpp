/*
 * Compiles the package information interface's destructor into the platform library.
 */
#include "platform/package_info_service.h"

namespace morvia::platform {
PackageInfoService::~PackageInfoService() = default;
}
