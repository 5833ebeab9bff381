#pragma once
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <memory>

namespace morvia {

// A background service that runs for the signed-in organisation: started with the
// organisation id, stopped when the organisation goes away. start() stops the
// service's own previous run first.
class OrgScopedService {
 public:
  virtual ~OrgScopedService() = default;
  virtual void start(const QString& orgId) = 0;
  virtual void stop() = 0;
};

// The pull of every replicated entity that runs once when an organisation signs in.
class StartupSyncRunner {
 public:
  virtual ~StartupSyncRunner() = default;
  [[nodiscard]] virtual Future<void> runOnStartup(const QString& orgId) = 0;
};

// The services the root view starts and stops with the session's organisation, in the
// order it starts them. Until the sync engine provides them they do nothing.
struct OrgBackgroundServices {
  std::shared_ptr<StartupSyncRunner> syncCoordinator;
  std::shared_ptr<OrgScopedService> syncWatch;
  std::shared_ptr<OrgScopedService> backgroundSyncPoller;
  std::shared_ptr<OrgScopedService> connectivitySyncTrigger;
  std::shared_ptr<OrgScopedService> notificationPoller;
  std::shared_ptr<OrgScopedService> desktopNotifications;
  std::shared_ptr<OrgScopedService> pushNotifications;
};

namespace detail {
class IdleOrgService final : public OrgScopedService {
 public:
  void start(const QString&) override {}
  void stop() override {}
};
class IdleStartupSync final : public StartupSyncRunner {
 public:
  [[nodiscard]] Future<void> runOnStartup(const QString&) override { return readyFuture(); }
};
}  // namespace detail

inline const Provider<OrgBackgroundServices> orgBackgroundServicesProvider{
    [](Scope&) {
      auto idle = std::make_shared<detail::IdleOrgService>();
      return std::make_shared<OrgBackgroundServices>(OrgBackgroundServices{
          std::make_shared<detail::IdleStartupSync>(), idle, idle, idle, idle, idle, idle});
    },
    "orgBackgroundServicesProvider"};

}  // namespace morvia
