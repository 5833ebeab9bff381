/*
 * Implements timers twice behind one interface: on QTimer for real time, and on a map of due times
 * that moves only when advance is called. Both return a handle whose cancel function tolerates a
 * timer that has already gone.
 */
#include "platform/clock.h"

#include <QtCore/QTimer>

#include <limits>

namespace morvia {

namespace {
TimerHandle startTimer(qint64 ms, bool repeat, QObject* context, std::function<void()> fn) {
  auto* timer = new QTimer(context);
  timer->setSingleShot(!repeat);
  timer->setInterval(static_cast<int>(std::min<qint64>(ms, std::numeric_limits<int>::max())));
  QObject::connect(timer, &QTimer::timeout, timer, [timer, repeat, fn = std::move(fn)] {
    // Deletion is requested before the call because fn may destroy the context, and this timer
    // with it.
    if (!repeat) timer->deleteLater();
    fn();
  });
  timer->start();
  QPointer<QTimer> guard(timer);
  return TimerHandle([guard] {
    if (guard) {
      guard->stop();
      guard->deleteLater();
    }
  });
}
}  // namespace

TimerHandle SystemClock::after(qint64 ms, QObject* context, std::function<void()> fn) {
  return startTimer(ms, false, context, std::move(fn));
}
TimerHandle SystemClock::every(qint64 ms, QObject* context, std::function<void()> fn) {
  return startTimer(ms, true, context, std::move(fn));
}

FakeClock::FakeClock(QDateTime start) : now_(std::move(start)) {}

TimerHandle FakeClock::after(qint64 ms, QObject* context, std::function<void()> fn) {
  const int id = nextId_++;
  timers_[id] = Timer{nowMs() + ms, 0, QPointer<QObject>(context), context != nullptr, std::move(fn)};
  return TimerHandle([this, id] { timers_.erase(id); });
}

TimerHandle FakeClock::every(qint64 ms, QObject* context, std::function<void()> fn) {
  const int id = nextId_++;
  // A period of 0 becomes 1, since 0 marks a one-shot.
  timers_[id] = Timer{nowMs() + ms, std::max<qint64>(ms, 1), QPointer<QObject>(context), context != nullptr, std::move(fn)};
  return TimerHandle([this, id] { timers_.erase(id); });
}

void FakeClock::advance(qint64 ms) {
  const qint64 target = nowMs() + ms;
  for (;;) {
    int dueId = 0;
    qint64 dueAt = std::numeric_limits<qint64>::max();
    for (auto& [id, t] : timers_) {
      // On equal due times the lowest id wins, so the timer scheduled first runs first.
      if (t.dueMs <= target && t.dueMs < dueAt) {
        dueAt = t.dueMs;
        dueId = id;
      }
    }
    if (dueId == 0) break;
    Timer& t = timers_.at(dueId);
    now_ = QDateTime::fromMSecsSinceEpoch(std::max(dueAt, nowMs()));
    if (t.hasContext && !t.context) {
      timers_.erase(dueId);
      continue;
    }
    // The function is copied and its entry updated before the call, because fn may cancel its own
    // timer or add others. From time 0, a 300 ms period advanced by 1000 runs at 300, 600 and 900.
    auto fn = t.fn;
    if (t.periodMs > 0)
      t.dueMs += t.periodMs;
    else
      timers_.erase(dueId);
    fn();
  }
  now_ = QDateTime::fromMSecsSinceEpoch(target);
}

}  // namespace morvia
