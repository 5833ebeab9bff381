/*
 * Checks that mapping a list in parts, shared between the calling thread and the background pool,
 * gives the same result as a plain loop. The tests cover order and length, the use of several
 * threads, a pool with no free thread, and a function that throws. They share one pool, so those
 * that may leave work in it wait for it to finish.
 */
#include "core/grpc/mapped_list.h"

#include "platform/background_pool.h"

#include <gtest/gtest.h>

#include <QtCore/QSemaphore>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <mutex>
#include <stdexcept>

namespace morvia {
namespace {

// Each item equals its index, so a lost, repeated or misplaced item shows up in the mapped values.
QList<int> numbers(int count) {
  QList<int> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) out.append(i);
  return out;
}

TEST(MappedList, EveryItemOnceInItsOrderWhateverTheLength) {
  // The lengths sit around the part size: nothing, one item, exactly one part, one item more, and
  // many parts.
  for (int count : {0, 1, mapped_list::kPartItems, mapped_list::kPartItems + 1, 100000}) {
    const QList<int> items = numbers(count);
    const QList<QString> mapped = mappedList<QString>(items, [](int i) { return QString::number(i * 3); });
    ASSERT_EQ(mapped.size(), count) << count;
    for (int i = 0; i < count; ++i) ASSERT_EQ(mapped[i], QString::number(i * 3)) << count << " at " << i;
  }
}

TEST(MappedList, ALongListIsMappedOnSeveralThreads) {
  std::mutex mutex;
  QSet<QThread*> threads;
  const QList<int> items = numbers(50 * mapped_list::kPartItems);
  (void)mappedList<int>(items, [&](int i) {
    // The function runs on several threads at once, so the shared set needs the lock.
    std::lock_guard lock(mutex);
    threads.insert(QThread::currentThread());
    return i;
  });
  if (backgroundPool()->maxThreadCount() > 1) {
    EXPECT_GT(threads.size(), 1);
  }
}

TEST(MappedList, AThreadThatFindsThePoolBusyMapsEveryPartItself) {
  // Every thread of the pool held: the parts must not wait for a helper that cannot start.
  QThreadPool* pool = backgroundPool();
  const int threads = pool->maxThreadCount();
  QSemaphore started;
  QSemaphore release;
  for (int i = 0; i < threads; ++i) pool->start([&] {
      started.release();
      release.acquire();
    });
  // Mapping starts only when every pool thread is known to be blocked. If mappedList waited for a
  // helper, it would never return, because the release comes after it.
  started.acquire(threads);
  const QList<int> items = numbers(10 * mapped_list::kPartItems);
  const QList<int> mapped = mappedList<int>(items, [](int i) { return i + 1; });
  release.release(threads);
  // The blocked tasks refer to both semaphores on this stack, so they must end before the test
  // does.
  pool->waitForDone();
  ASSERT_EQ(mapped.size(), items.size());
  EXPECT_EQ(mapped.last(), items.size());
}

TEST(MappedList, AFailedItemFailsTheWholeList) {
  const QList<int> items = numbers(20 * mapped_list::kPartItems);
  EXPECT_THROW((void)mappedList<int>(items,
                                     [](int i) {
                                       // This item lies in the sixteenth of twenty parts, so the
                                       // exception may arise on a helper and must still reach the
                                       // caller.
                                       if (i == 15 * mapped_list::kPartItems + 7) throw std::runtime_error("mal");
                                       return i;
                                     }),
               std::runtime_error);
  backgroundPool()->waitForDone();
}

}  // namespace
}  // namespace morvia
