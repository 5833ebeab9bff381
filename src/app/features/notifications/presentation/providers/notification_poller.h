#pragma once
// Refreshes the inbox every 300 s while the application is in front, and once at once
// when it comes back to the front. One timed refresh at a time.
#include "core/providers/clock.h"
#include "core/providers/stream.h"
#include "features/sync/domain/org_background_services.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace morvia {

class AppLifecycle;

class NotificationPoller : public QObject, public OrgScopedService {
  Q_OBJECT
 public:
  static constexpr qint64 kPeriodMs = 300'000;

  NotificationPoller(std::function<Future<void>()> refresh, std::shared_ptr<Clock> clock,
                     std::shared_ptr<AppLifecycle> lifecycle);
  ~NotificationPoller() override;

  // Restarts the timer and the lifecycle listener; the organisation is the inbox's own.
  void start();
  void start(const QString&) override { start(); }
  void stop() override;

  bool isStarted() const { return started_; }
  bool isPaused() const { return paused_; }
  bool isBusy() const { return busy_; }

 private:
  void tick();

  std::function<Future<void>()> refresh_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<AppLifecycle> lifecycle_;
  TimerHandle timer_;
  Subscription listener_;
  bool started_ = false;
  bool paused_ = false;
  bool busy_ = false;
  // A refresh of an earlier run that ends after a restart leaves the new run's flag alone.
  int run_ = 0;
};

}  // namespace morvia
