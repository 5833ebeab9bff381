#pragma once
// Time and timers for the program and App, injectable so that nothing waits on real
// seconds in tests.
#include "platform/platform_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <map>
#include <memory>

namespace morvia {

// A handle to a scheduled callback; cancelling twice or after it ran does nothing.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::function<void()> cancel) : cancel_(std::make_shared<std::function<void()>>(std::move(cancel))) {}
  void cancel() {
    if (cancel_ && *cancel_) {
      auto c = std::move(*cancel_);
      *cancel_ = nullptr;
      c();
    }
  }

 private:
  std::shared_ptr<std::function<void()>> cancel_;
};

// Time and timers, injectable so that nothing waits on real seconds in tests.
// Callbacks run on the thread of `context` and are dropped when it is destroyed.
class MORVIA_PLATFORM_EXPORT Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
  // Runs `fn` once after `ms` milliseconds.
  virtual TimerHandle after(qint64 ms, QObject* context, std::function<void()> fn) = 0;
  // Runs `fn` every `ms` milliseconds until cancelled.
  virtual TimerHandle every(qint64 ms, QObject* context, std::function<void()> fn) = 0;
};

// Wall clock and QTimer.
class MORVIA_PLATFORM_EXPORT SystemClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
  TimerHandle after(qint64 ms, QObject* context, std::function<void()> fn) override;
  TimerHandle every(qint64 ms, QObject* context, std::function<void()> fn) override;
};

// A clock that moves only when told. `advance` runs every timer that falls due, in
// due-time order, with `now()` set to each one's due time while it runs.
class MORVIA_PLATFORM_EXPORT FakeClock final : public Clock {
 public:
  explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
  QDateTime now() const override { return now_; }
  TimerHandle after(qint64 ms, QObject* context, std::function<void()> fn) override;
  TimerHandle every(qint64 ms, QObject* context, std::function<void()> fn) override;
  void advance(qint64 ms);
  void setNow(const QDateTime& now) { now_ = now; }
  int pendingTimers() const { return static_cast<int>(timers_.size()); }

 private:
  struct Timer {
    qint64 dueMs;
    qint64 periodMs;  // 0 for one-shot
    QPointer<QObject> context;
    bool hasContext;
    std::function<void()> fn;
  };
  QDateTime now_;
  std::map<int, Timer> timers_;
  int nextId_ = 1;
};

}  // namespace morvia
