#pragma once
#include "platform/platform_registry.h"

namespace morvia::platform {

// What the machine says about itself. Synchronous: every value is small and read once.
class MORVIA_PLATFORM_EXPORT DeviceInfoService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~DeviceInfoService() override;

  // The machine's stable identifier for this application (its "system GUID", the
  // device fingerprint): the same on every start on the same machine, different for other
  // applications, and never the raw machine id. Empty when the machine has no id.
  virtual QString systemGuid() const = 0;
  // The machine's host name.
  virtual QString computerName() const = 0;
  // The operating system's name ("Debian GNU/Linux 12 (bookworm)") and version ("12").
  virtual QString osName() const = 0;
  virtual QString osVersion() const = 0;
};

}  // namespace morvia::platform
