#pragma once
// Waiting in a benchmark as the program's screens wait: the event loop runs until the
// future has finished, sleeping between events instead of spinning.
#include <QtCore/QEventLoop>
#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>

namespace morvia::bench {

// Runs the event loop until `future` has finished, then gives its result (rethrowing its
// failure).
template <class T>
T awaitOnLoop(QFuture<T> future) {
  QEventLoop loop;
  QFutureWatcher<T> watcher;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(future);  // a finished future still reports through the loop
  loop.exec();
  if constexpr (std::is_void_v<T>) future.waitForFinished();
  else return future.result();
}

}  // namespace morvia::bench
