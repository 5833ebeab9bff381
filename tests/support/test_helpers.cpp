/*
 * Turns the Qt event loop by hand, so a test can wait for asynchronous work on its own thread.
 */
#include "test_helpers.h"

#include <QtCore/QThread>

namespace morvia::test {

bool waitUntil(const std::function<bool()>& done, int limitMs) {
  QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // processEvents does not handle deferred deletes, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!done()) QThread::yieldCurrentThread();
  }
  return true;
}

void flushEvents() {
  // Handling one event can post another, so three rounds also reach short chains.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

}  // namespace morvia::test
