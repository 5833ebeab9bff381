#pragma once
// The user-interface thread's watchdog: turns the event loop (a turn every millisecond)
// until a condition holds, measuring the longest time it went without turning. "wallMs"
// is that gap as the clock on the wall saw it (what a user feels, including time a busy
// machine did not run the thread); "busyMs" the most processor time the thread spent
// within one gap (the work that held it), which a loaded machine does not inflate.
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <algorithm>
#include <ctime>

namespace morvia::bench {

struct UiStall {
  double wallMs = 0;
  double busyMs = 0;
};

// The processor time this thread has used so far, in milliseconds.
inline double uiThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

template <class Done>
UiStall longestBlockUntil(Done done) {
  QEventLoop loop;
  QElapsedTimer sinceTurn;
  double cpuAtTurn = 0;
  UiStall longest;
  QTimer turn;
  turn.setInterval(1);  // fine enough, and no busy loop
  QObject::connect(&turn, &QTimer::timeout, [&] {
    const double cpu = uiThreadCpuMs();
    longest.wallMs = std::max(longest.wallMs, sinceTurn.nsecsElapsed() / 1e6);
    longest.busyMs = std::max(longest.busyMs, cpu - cpuAtTurn);
    sinceTurn.restart();
    cpuAtTurn = cpu;
    if (done()) loop.quit();
  });
  sinceTurn.start();
  cpuAtTurn = uiThreadCpuMs();
  turn.start();
  loop.exec();
  return longest;
}

}  // namespace morvia::bench
