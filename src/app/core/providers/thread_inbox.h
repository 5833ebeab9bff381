#pragma once
// Work handed to one thread from any other and run there, in the order it was handed
// over. The hand-over itself goes through a mutex-guarded queue, so that everything the
// work carries is visibly published to the receiving thread (also to a data race
// detector, which cannot see inside Qt's own event queue), and one queued call per batch
// wakes the receiving thread's event loop.
#include <QtCore/QObject>

#include <deque>
#include <functional>
#include <mutex>

namespace morvia {

class ThreadInbox : public QObject {
  Q_OBJECT
 public:
  // Runs the work on the thread this object lives in.
  explicit ThreadInbox(QObject* parent = nullptr);
  ~ThreadInbox() override;

  // The inbox of the application object's thread (the UI thread), made with the
  // application object and gone with it; null before and after.
  static ThreadInbox* ofApplication();

  // From any thread.
  void post(std::function<void()> work);
  // On this object's thread: runs everything handed over so far, in order (work handed
  // over meanwhile runs too). The queued wake-up calls it; so can a closing owner that
  // wants nothing left behind.
  Q_INVOKABLE void drain();

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool wakeQueued_ = false;
};

}  // namespace morvia
