#pragma once
#include "platform/platform_registry.h"

#include <QtCore/QList>
#include <QtCore/QRect>

namespace morvia::platform {

struct ScreenInfo {
  QString name;
  QRect geometry;            // in device-independent pixels
  QRect availableGeometry;   // without panels and docks
  qreal devicePixelRatio = 1.0;
  bool primary = false;
};

// The displays attached to the machine.
class MORVIA_PLATFORM_EXPORT ScreensService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~ScreensService() override;

  // Every screen, the primary one first.
  virtual QList<ScreenInfo> screens() const = 0;

 Q_SIGNALS:
  // A screen was added or removed, the primary changed, or a geometry changed.
  void screensChanged();
};

}  // namespace morvia::platform
