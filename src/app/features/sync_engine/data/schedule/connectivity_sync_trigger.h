#pragma once
// Runs the outbox when the network comes back after an outage: only a change from an
// offline state (reported, or found by the first check) to an online one starts it; a
// switch between two kinds of network does nothing.
#include "features/sync/domain/org_background_services.h"

#include "core/providers/stream.h"

#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace morvia {

class ConnectivityMonitor;
class OutboxRunner;

class ConnectivitySyncTrigger final : public QObject, public OrgScopedService {
 public:
  ConnectivitySyncTrigger(std::shared_ptr<ConnectivityMonitor> monitor, std::shared_ptr<OutboxRunner> outbox);

  void start(const QString& orgId) override;
  void stop() override;

  bool wasOffline() const { return wasOffline_; }
  bool changeSeen() const { return changeSeen_; }

 private:
  std::shared_ptr<ConnectivityMonitor> monitor_;
  std::shared_ptr<OutboxRunner> outbox_;
  std::optional<QString> orgId_;
  Subscription subscription_;
  int generation_ = 0;  // one per subscription: a check answered for an older one is dropped
  bool wasOffline_ = false;
  bool changeSeen_ = false;
};

extern const Provider<ConnectivitySyncTrigger> connectivitySyncTriggerProvider;

}  // namespace morvia
