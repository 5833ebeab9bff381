/*
 * Calls the refresh function on a repeating timer and on each return to the front. start() first
 * clears the earlier run through stop(), then arms the timer and the listener. Both lead to
 * tick(), which does nothing while stopped, paused or waiting for an earlier refresh.
 */
#include "features/notifications/presentation/providers/notification_poller.h"

#include "core/providers/on_ui.h"
#include "features/sync/domain/app_lifecycle.h"

namespace morvia {

NotificationPoller::NotificationPoller(std::function<Future<void>()> refresh, std::shared_ptr<Clock> clock,
                                       std::shared_ptr<AppLifecycle> lifecycle)
    : refresh_(std::move(refresh)), clock_(std::move(clock)), lifecycle_(std::move(lifecycle)) {}

NotificationPoller::~NotificationPoller() { stop(); }

void NotificationPoller::start() {
  stop();
  started_ = true;
  paused_ = false;
  timer_ = clock_->every(kPeriodMs, this, [this] { tick(); });
  if (lifecycle_) {
    listener_ = lifecycle_->changes().listen(this, [this](const AppLifecycleState& state) {
      const bool resumed = state == AppLifecycleState::resumed;
      // The timer keeps running while paused; its ticks are skipped.
      paused_ = !resumed;
      if (resumed) tick();
    });
  }
}

void NotificationPoller::stop() {
  timer_.cancel();
  listener_ = {};
  started_ = false;
  paused_ = false;
  busy_ = false;
  ++run_;
}

void NotificationPoller::tick() {
  if (!started_ || paused_ || busy_) return;
  busy_ = true;
  const int run = run_;
  QFuture<void> done;
  try {
    done = refresh_();
  } catch (...) {
    // A refresh that throws instead of giving a future would otherwise leave the flag set and
    // block later ticks.
    busy_ = false;
    return;
  }
  auto settle = [this, run] {
    if (run == run_) busy_ = false;
  };
  onUi(done, this, settle, [settle](const Failure&) { settle(); });
}

}  // namespace morvia
