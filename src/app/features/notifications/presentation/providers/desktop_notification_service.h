#pragma once
// The slot for notices that the desktop itself would show (through its notification
// service). Nothing in the application asks it to show one, so starting and stopping
// it has no visible effect.
#include "features/sync/domain/org_background_services.h"

#include <QtCore/QPointer>

namespace morvia {

namespace platform {
class LocalNotificationsService;
}

class DesktopNotificationService final : public OrgScopedService {
 public:
  explicit DesktopNotificationService(platform::LocalNotificationsService* desktop);
  ~DesktopNotificationService() override;

  void start(const QString& orgId) override;
  void stop() override;
  bool isStarted() const { return started_; }

 private:
  QPointer<platform::LocalNotificationsService> desktop_;
  bool started_ = false;
};

}  // namespace morvia
