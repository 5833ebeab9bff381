#pragma once
// The background pull: while the application is in front, the pulls of the start-up run
// (every replicated entity and the reference data, in the same order, writing the same
// status lights) and then the outbox run again once 1200 s have passed since the start or
// since the end of the previous run, checked on a 60 s tick. Coming back to the front
// checks at once. One run at a time; a failed run still sets the next due time.
#include "features/sync/domain/org_background_services.h"
#include "platform/future.h"

#include "core/providers/clock.h"
#include "core/providers/stream.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace morvia {

class SyncCoordinator;
class OutboxRunner;
class AppLifecycle;

class BackgroundSyncPoller final : public QObject, public OrgScopedService {
 public:
  static constexpr qint64 kTickMs = 60'000;
  static constexpr qint64 kIntervalMs = 1'200'000;

  BackgroundSyncPoller(std::shared_ptr<SyncCoordinator> pulls, std::shared_ptr<OutboxRunner> outbox,
                       std::shared_ptr<AppLifecycle> lifecycle, std::shared_ptr<Clock> clock);
  ~BackgroundSyncPoller() override;

  void start(const QString& orgId) override;
  void stop() override;

  bool isPaused() const { return paused_; }
  bool isBusy() const { return busy_; }
  std::optional<QDateTime> nextDue() const { return nextDue_; }

 private:
  void tick();

  std::shared_ptr<SyncCoordinator> pulls_;
  std::shared_ptr<OutboxRunner> outbox_;
  std::shared_ptr<AppLifecycle> lifecycle_;
  std::shared_ptr<Clock> clock_;
  std::optional<QString> orgId_;
  TimerHandle timer_;
  Subscription lifecycleSubscription_;
  bool paused_ = false;
  bool busy_ = false;
  std::optional<QDateTime> nextDue_;
};

}  // namespace morvia

namespace morvia {
extern const Provider<BackgroundSyncPoller> backgroundSyncPollerProvider;
}
