#include "features/sync_engine/data/pull/row_feed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace morvia {
namespace {

// Reads every chunk, giving each back once written, as the pull's writer does.
std::vector<int> drainedFeed(const RowFeedReader<int>& reader) {
  std::vector<int> seen;
  while (auto chunk = reader.next()) {
    seen.push_back(*chunk);
    reader.giveBack(*chunk);
  }
  return seen;
}

TEST(RowFeedTest, ChunksArriveInOrderAndAConversionFailureAfterThem) {
  auto feed = std::make_shared<RowFeed<int>>(2);
  const RowFeedReader<int> reader(feed);
  std::thread converter([feed] {
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(feed->push(i));
    feed->close();
  });
  EXPECT_EQ(drainedFeed(reader), (std::vector<int>{1, 2, 3, 4, 5}));
  converter.join();
  EXPECT_FALSE(reader.next());  // stays drained

  auto failing = std::make_shared<RowFeed<int>>(4);
  const RowFeedReader<int> failingReader(failing);
  failing->push(1);
  failing->fail(std::make_exception_ptr(std::runtime_error("conversion")));
  EXPECT_EQ(failingReader.next(), 1);
  EXPECT_THROW(failingReader.next(), std::runtime_error);
}

// A converter waiting for room must not be left waiting when the write goes away (it
// failed, or the pull was dropped): the last copy of the reader lets it go.
TEST(RowFeedTest, TheLastReaderGoneReleasesAWaitingConverter) {
  auto feed = std::make_shared<RowFeed<int>>(2);
  std::atomic<int> accepted = 0;
  std::optional<RowFeedReader<int>> reader(std::in_place, feed);
  std::thread converter([feed, &accepted] {
    for (int i = 1; i <= 10; ++i) {
      if (!feed->push(i)) return;
      ++accepted;
    }
  });
  while (accepted < 2) std::this_thread::yield();  // the feed is full: the converter waits
  {
    const RowFeedReader<int> copy = *reader;
    reader.reset();  // a copy still holds the feed open
    EXPECT_EQ(copy.next(), 1);
  }
  converter.join();
  // The two that filled the feed, and at most the one pushed into the room the read made.
  EXPECT_GE(accepted, 2);
  EXPECT_LE(accepted, 3);
}

}  // namespace
}  // namespace morvia
