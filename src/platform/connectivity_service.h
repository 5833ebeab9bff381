#pragma once
#include "platform/platform_registry.h"

namespace morvia::platform {

// The network connectivity monitor. "Online" means the system reports some network;
// an unknown state counts as online, so that nothing waits on a monitor that cannot tell.
class MORVIA_PLATFORM_EXPORT ConnectivityService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~ConnectivityService() override;

  virtual bool isOnline() const = 0;

 Q_SIGNALS:
  // Emitted on every change of isOnline(), with the new value.
  void onlineChanged(bool online);
};

}  // namespace morvia::platform
