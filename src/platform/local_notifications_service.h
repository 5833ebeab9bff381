#pragma once
#include "platform/future.h"
#include "platform/platform_registry.h"

#include <QtCore/QFuture>

namespace morvia::platform {

// Local system notifications (the desktop's notification bubbles). Never throws.
class MORVIA_PLATFORM_EXPORT LocalNotificationsService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~LocalNotificationsService() override;

  // Shows one notification. True when the desktop's notification server took it; false
  // when there is none or it did not answer in time.
  virtual Future<bool> show(const QString& title, const QString& body) = 0;
};

}  // namespace morvia::platform
