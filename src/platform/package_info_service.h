/*
 * Describes the running application through four read-only strings that an implementation
 * supplies; the interface adds no state or signals of its own.
 */
#pragma once
#include "platform/platform_registry.h"

namespace morvia::platform {

// The application's own package information.
class MORVIA_PLATFORM_EXPORT PackageInfoService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~PackageInfoService() override;

  virtual QString appName() const = 0;      // "Morvia"
  virtual QString packageName() const = 0;  // reverse-domain identifier
  virtual QString version() const = 0;      // "0.1.0"
  virtual QString buildNumber() const = 0;  // "1"
};

}  // namespace morvia::platform
