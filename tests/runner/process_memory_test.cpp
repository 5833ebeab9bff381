// A worker thread that runs the same large job again finds the memory the last run
// freed still there, instead of faulting tens of megabytes in again (what a search over
// a large catalogue does on the database worker).
#include "runner/process_memory.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

long faultsOfThisThread() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// What a search's results look like to the allocator: thousands of small rows, a few
// lists of several megabytes, all freed together when the job ends.
void largeJob() {
  std::vector<std::string> rows;
  for (int i = 0; i < 20000; ++i) rows.emplace_back(600, static_cast<char>('a' + i % 26));
  std::vector<std::unique_ptr<char[]>> lists;
  for (int i = 0; i < 4; ++i) {
    lists.emplace_back(new char[6 * 1024 * 1024]);
    std::memset(lists.back().get(), i, 6 * 1024 * 1024);
  }
}

TEST(ProcessMemoryTest, AWorkersSecondLargeJobReusesWhatItsFirstFreed) {
  morvia::runner::keepFreedMemoryForReuse();
  long first = 0;
  long second = 0;
  std::thread worker([&] {
    long before = faultsOfThisThread();
    largeJob();
    first = faultsOfThisThread() - before;
    before = faultsOfThisThread();
    largeJob();
    second = faultsOfThisThread() - before;
  });
  worker.join();
  // The first run faults its ~36 MB in (about 9,000 pages); the second only a handful.
  EXPECT_GT(first, 4000);
  EXPECT_LT(second, first / 10) << "first run " << first << " faults, second " << second;
}

// A thread that is not the main one (gRPC's, a pool's) decoding a long answer makes
// hundreds of thousands of small blocks. Its heap is made usable in large steps, not
// widened for each block that does not fit (one mprotect call every few pages: decoding
// 100,000 items took seconds). Counted as the times the process's heaps grow while the
// thread allocates 96 MB in blocks of 200 bytes.
TEST(ProcessMemoryTest, AThreadsManySmallBlocksGrowItsHeapInFewSteps) {
  // In a process of its own, set up first as the program's is: a thread that ran earlier
  // in this one (another test's) left its heap to be reused as it was made, before the
  // setting, and other threads' allocations would count as growths.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        morvia::runner::keepFreedMemoryForReuse();
        int growths = 0;
        std::thread decoder([&] {
          std::vector<std::unique_ptr<char[]>> blocks;
          blocks.reserve(480000);
          size_t held = mallinfo2().arena;
          for (int i = 0; i < 480000; ++i) {
            blocks.emplace_back(new char[200]);
            blocks.back()[0] = static_cast<char>(i);
            if (i % 64 != 0) continue;  // every 12 kB
            const size_t now = mallinfo2().arena;
            if (now != held) ++growths;
            held = now;
          }
        });
        decoder.join();
        // Widened block by block, the heap grows at nearly every look (about 7,500); made
        // usable 64 MiB at a time, once or twice.
        std::fprintf(stderr, "%d growths of the heap\n", growths);
        std::exit(growths < 20 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "growths of the heap");
}

}  // namespace
