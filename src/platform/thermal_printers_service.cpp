/*
 * Compiles the thermal printer interface's destructor into the platform library.
 */
#include "platform/thermal_printers_service.h"

namespace morvia::platform {
ThermalPrintersService::~ThermalPrintersService() = default;
}
