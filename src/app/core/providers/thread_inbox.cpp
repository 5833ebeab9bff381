#include "core/providers/thread_inbox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaMethod>

#include <atomic>

namespace morvia {

namespace {

std::atomic<ThreadInbox*> applicationInbox{nullptr};

// Runs on the UI thread when the application object is made (or at once, when this
// library is loaded after it was).
void makeApplicationInbox() {
  auto* app = QCoreApplication::instance();
  auto* inbox = new ThreadInbox(app);
  QObject::connect(inbox, &QObject::destroyed, [inbox] {
    ThreadInbox* expected = inbox;
    applicationInbox.compare_exchange_strong(expected, nullptr);
  });
  applicationInbox.store(inbox);
}
Q_COREAPP_STARTUP_FUNCTION(makeApplicationInbox)

}  // namespace

ThreadInbox* ThreadInbox::ofApplication() { return applicationInbox.load(); }

ThreadInbox::ThreadInbox(QObject* parent) : QObject(parent) {}

ThreadInbox::~ThreadInbox() = default;

void ThreadInbox::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
  if (wakeQueued_) return;
  wakeQueued_ = true;
  // The wake-up, invoked by its meta method, carries nothing of ours. It is queued under
  // the lock, so that even Qt's event object is published to the receiving thread by the
  // lock that drain() takes before Qt deletes it.
  static const QMetaMethod wake = staticMetaObject.method(staticMetaObject.indexOfMethod("drain()"));
  wake.invoke(this, Qt::QueuedConnection);
}

void ThreadInbox::drain() {
  for (;;) {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) {
        wakeQueued_ = false;
        return;
      }
      batch.swap(queue_);
    }
    for (auto& work : batch) work();
  }
}

}  // namespace morvia
