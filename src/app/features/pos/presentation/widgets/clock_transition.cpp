/*
 * Turns elapsed clock time into eased progress through a chain of one-shot timers: start() notes
 * the time, and each step arms the next until the duration has passed. A late timer skips frames
 * without stretching the transition.
 */
#include "features/pos/presentation/widgets/clock_transition.h"

#include <algorithm>

namespace morvia {

ClockTransition::ClockTransition(QObject* context, std::shared_ptr<Clock> clock, qint64 durationMs,
                                 std::function<void(double)> onProgress, QEasingCurve easing)
    : context_(context),
      clock_(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      durationMs_(std::max<qint64>(durationMs, 1)),
      onProgress_(std::move(onProgress)),
      easing_(std::move(easing)) {}

ClockTransition::~ClockTransition() { frames_.cancel(); }

void ClockTransition::start() {
  frames_.cancel();
  startedMs_ = clock_->nowMs();
  running_ = true;
  onProgress_(easing_.valueForProgress(0.0));
  scheduleFrame();
}

void ClockTransition::scheduleFrame() {
  // The last frame falls on the very end, so the transition always lands on its value.
  const qint64 left = startedMs_ + durationMs_ - clock_->nowMs();
  // With 220 ms, timers that fire on time make 13 steps of 16 ms to reach 208, and the last waits
  // the remaining 12.
  frames_ = clock_->after(std::clamp<qint64>(left, 1, kFrameMs), context_, [this] { step(); });
}

void ClockTransition::stop() {
  frames_.cancel();
  running_ = false;
}

void ClockTransition::step() {
  if (!running_) return;
  const double t = std::clamp(static_cast<double>(clock_->nowMs() - startedMs_) / static_cast<double>(durationMs_),
                              0.0, 1.0);
  if (t >= 1.0) {
    stop();
    onProgress_(1.0);
    return;
  }
  // Armed before the callback, so a stop() or start() made inside it cancels this timer.
  scheduleFrame();
  onProgress_(easing_.valueForProgress(t));
}

}  // namespace morvia
