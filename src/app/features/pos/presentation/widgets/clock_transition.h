#pragma once
// A short visual transition (a colour fade, a scroll) stepped on the injectable clock
// instead of Qt's animation timer: in the program it runs on the wall clock as before,
// while tests and screenshots see exactly the frame the fake clock has reached.
#include "platform/clock.h"

#include <QtCore/QEasingCurve>

#include <functional>
#include <memory>

class QObject;

namespace morvia {

class ClockTransition {
 public:
  static constexpr qint64 kFrameMs = 16;

  // `clock` may be null (the wall clock then). `onProgress` gets the eased progress,
  // from 0 to 1; the last call is always 1.
  ClockTransition(QObject* context, std::shared_ptr<Clock> clock, qint64 durationMs, std::function<void(double)> onProgress,
                  QEasingCurve easing = QEasingCurve::Linear);
  ~ClockTransition();
  ClockTransition(const ClockTransition&) = delete;
  ClockTransition& operator=(const ClockTransition&) = delete;

  // Starts over from 0 (a running transition is dropped).
  void start();
  void stop();
  bool isRunning() const { return running_; }

 private:
  void step();
  void scheduleFrame();

  QObject* context_;
  std::shared_ptr<Clock> clock_;
  qint64 durationMs_;
  std::function<void(double)> onProgress_;
  QEasingCurve easing_;
  qint64 startedMs_ = 0;
  bool running_ = false;
  TimerHandle frames_;
};

}  // namespace morvia
