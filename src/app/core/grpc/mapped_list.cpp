#include "core/grpc/mapped_list.h"

#include "platform/background_pool.h"

#include <QtCore/QThreadPool>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace morvia::mapped_list {

namespace {

// What the threads mapping one list share. A helper that starts after every part was
// taken does nothing: it never touches the caller's function, which may be gone.
struct Parts {
  const std::function<void(int)>* part = nullptr;
  int count = 0;
  std::atomic<int> next{0};
  std::mutex mutex;
  std::condition_variable allDone;
  int done = 0;
  std::exception_ptr failure;

  // Takes and maps parts until none is left.
  void work() {
    for (int i = next++; i < count; i = next++) {
      std::exception_ptr failed;
      try {
        (*part)(i);
      } catch (...) {
        failed = std::current_exception();
      }
      std::lock_guard lock(mutex);
      if (failed && !failure) failure = failed;
      if (++done == count) allDone.notify_all();
    }
  }
};

}  // namespace

void runParts(int parts, const std::function<void(int)>& part) {
  if (parts <= 0) return;
  auto shared = std::make_shared<Parts>();
  shared->part = &part;
  shared->count = parts;
  QThreadPool* pool = backgroundPool();
  // Helpers for the parts beyond this thread's, as many as the pool may run at once.
  const int helpers = std::min(parts - 1, std::max(0, pool->maxThreadCount() - 1));
  for (int i = 0; i < helpers; ++i) pool->start([shared] { shared->work(); });
  shared->work();
  std::unique_lock lock(shared->mutex);
  shared->allDone.wait(lock, [&] { return shared->done == shared->count; });
  if (shared->failure) std::rethrow_exception(shared->failure);
}

}  // namespace morvia::mapped_list
