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

// A write job is queued only once its chunks are there, so that the database worker never
// waits for the conversion: ready for that many chunks (at most the capacity, or it would
// never be), or for the end of the feed.
TEST(RowFeedTest, ReadyOnceTheChunksOfASliceWaitOrTheFeedEnds) {
  auto feed = std::make_shared<RowFeed<int>>(2);
  const RowFeedReader<int> reader(feed);
  QFuture<void> two = reader.ready(2);
  feed->push(1);
  EXPECT_FALSE(two.isFinished());
  feed->push(2);
  EXPECT_TRUE(two.isFinished());
  EXPECT_TRUE(reader.ready(5).isFinished());  // as many as may wait
  EXPECT_EQ(reader.next(), 1);
  EXPECT_EQ(reader.next(), 2);
  EXPECT_FALSE(reader.drained());

  QFuture<void> more = reader.ready(1);
  EXPECT_FALSE(more.isFinished());
  feed->close();
  EXPECT_TRUE(more.isFinished());
  EXPECT_TRUE(reader.drained());
  EXPECT_FALSE(reader.next());
}

// What runs as the feed goes (the memory of a large pull handed back) waits for both ends:
// the writer done with its last slice and the converter done with its answer, whichever
// lets go last, also when the writer stopped halfway.
TEST(RowFeedTest, WhatRunsAsTheFeedGoesWaitsForBothEnds) {
  for (const bool writerLast : {false, true}) {
    SCOPED_TRACE(writerLast ? "writer last" : "converter last");
    std::atomic<int> gone = 0;
    auto feed = std::make_shared<RowFeed<int>>(1, [&gone] { ++gone; });
    std::optional<RowFeedReader<int>> reader(std::in_place, feed);
    std::thread converter([feed = std::move(feed)]() mutable {
      feed->push(1);
      feed->push(2);  // waits for room, or is refused once the writer has gone
      feed.reset();
    });
    EXPECT_EQ(reader->next(), 1);
    if (writerLast) {
      converter.join();  // the second push got the room the read made
      EXPECT_EQ(gone, 0);
      reader.reset();
    } else {
      reader.reset();  // stops halfway: the converter is let go
      converter.join();
    }
    EXPECT_EQ(gone, 1);
  }
}

}  // namespace
}  // namespace morvia
