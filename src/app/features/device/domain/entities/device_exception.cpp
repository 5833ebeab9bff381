/*
 * Reads the kind back from a Failure, or none when it holds no DeviceException.
 */
#include "features/device/domain/entities/device_exception.h"

namespace morvia {

std::optional<DeviceException::Kind> DeviceException::kindOf(const Failure& failure) {
  if (const auto* device = failure.as<DeviceException>()) return device->kind();
  return std::nullopt;
}

}  // namespace morvia
