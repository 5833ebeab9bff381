#pragma once
// A hand-off of converted rows, in order, from the thread that converts a large answer
// to the database job that writes them, so that converting the next rows overlaps
// writing the current ones and only a few chunks are alive at any time. The writer takes
// chunks until the converter closes the feed, in as many transactions as it likes.
#include "platform/future.h"
#include "platform/ready_future.h"

#include <QtCore/QPromise>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace morvia {

template <class Chunk>
class RowFeed {
 public:
  // At most `capacity` chunks wait for the writer; the converter waits for room beyond.
  // `whenGone` runs as the feed goes, on the thread of whichever end lets go of it last:
  // by then the converter has freed its answer and the writer is done.
  explicit RowFeed(std::size_t capacity, std::function<void()> whenGone = {})
      : capacity_(capacity == 0 ? 1 : capacity), whenGone_(std::move(whenGone)) {}
  RowFeed(const RowFeed&) = delete;
  RowFeed& operator=(const RowFeed&) = delete;
  ~RowFeed() {
    chunks_.clear();
    spent_.clear();
    if (whenGone_) whenGone_();
  }

  // Converter side. Gives false once the writer has gone: the converter stops then.
  // Chunks the writer gave back are freed here, on the thread that made them.
  bool push(Chunk chunk) {
    std::deque<Chunk> spent;
    std::unique_lock lock(mutex_);
    roomMade_.wait(lock, [this] { return abandoned_ || chunks_.size() < capacity_; });
    spent.swap(spent_);
    if (abandoned_) return false;
    chunks_.push_back(std::move(chunk));
    std::shared_ptr<QPromise<void>> readyNow = takeReadyLocked();
    lock.unlock();
    arrived_.notify_one();
    if (readyNow) readyNow->finish();
    return true;
  }
  // Every chunk has been pushed.
  void close() { end({}); }
  // The conversion failed: the writer gets `error` after the chunks pushed before it.
  void fail(std::exception_ptr error) { end(std::move(error)); }

  // Writer side: finished once `chunks` chunks wait (at most the capacity), or the feed is
  // closed or abandoned, so that a write job started then takes them without waiting for
  // the converter (the database worker would wait with it, and every job behind it).
  Future<void> ready(std::size_t chunks) {
    std::lock_guard lock(mutex_);
    wanted_ = std::clamp<std::size_t>(chunks, 1, capacity_);
    if (isReadyLocked()) return readyFuture();
    readyPromise_ = std::make_shared<QPromise<void>>();
    readyPromise_->start();
    return readyPromise_->future();
  }

  // Writer side: whether the feed is closed and every chunk taken (next() then answers at
  // once: none, or the conversion's failure).
  bool drained() {
    std::lock_guard lock(mutex_);
    return closed_ && chunks_.empty();
  }

  // Writer side: the next chunk in order, or none once the feed is closed and drained.
  // Waits while the converter is behind; rethrows the conversion's failure.
  std::optional<Chunk> next() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return !chunks_.empty() || closed_; });
    if (!chunks_.empty()) {
      Chunk chunk = std::move(chunks_.front());
      chunks_.pop_front();
      lock.unlock();
      roomMade_.notify_one();
      return chunk;
    }
    if (error_) std::rethrow_exception(error_);
    return std::nullopt;
  }

  // Writer side: a chunk that is written. While the converter runs it frees the chunk:
  // memory freed by another thread than the one that allocated it contends with that
  // thread's allocations, and the converter reuses the memory while it is still cached.
  void giveBack(Chunk chunk) {
    std::lock_guard lock(mutex_);
    if (!closed_ && !abandoned_) spent_.push_back(std::move(chunk));
  }

  // Nobody will read any more: waiting chunks are dropped and the converter is let go.
  void abandon() {
    std::deque<Chunk> dropped;
    std::deque<Chunk> spent;
    std::shared_ptr<QPromise<void>> readyNow;
    {
      std::lock_guard lock(mutex_);
      abandoned_ = true;
      dropped.swap(chunks_);
      spent.swap(spent_);
      readyNow = takeReadyLocked();
    }
    roomMade_.notify_all();
    if (readyNow) readyNow->finish();
  }

 private:
  void end(std::exception_ptr error) {
    std::deque<Chunk> spent;
    std::shared_ptr<QPromise<void>> readyNow;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      error_ = std::move(error);
      spent.swap(spent_);
      readyNow = takeReadyLocked();
    }
    arrived_.notify_all();
    if (readyNow) readyNow->finish();
  }

  bool isReadyLocked() const { return closed_ || abandoned_ || chunks_.size() >= wanted_; }
  // The writer's pending wait, when what it waits for is there (finished outside the lock).
  std::shared_ptr<QPromise<void>> takeReadyLocked() {
    if (!readyPromise_ || !isReadyLocked()) return nullptr;
    return std::exchange(readyPromise_, nullptr);
  }

  const std::size_t capacity_;
  const std::function<void()> whenGone_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable roomMade_;
  std::deque<Chunk> chunks_;
  std::deque<Chunk> spent_;
  std::exception_ptr error_;
  std::size_t wanted_ = 1;
  std::shared_ptr<QPromise<void>> readyPromise_;
  bool closed_ = false;
  bool abandoned_ = false;
};

// The writer's end of a feed. Copies share it (the end travels through futures and
// copyable jobs); when the last copy is gone without having read everything, the
// converter is told to stop, so a pull that is dropped does not leave it waiting.
template <class Chunk>
class RowFeedReader {
 public:
  RowFeedReader() = default;
  explicit RowFeedReader(std::shared_ptr<RowFeed<Chunk>> feed) : end_(std::make_shared<End>(std::move(feed))) {}

  std::optional<Chunk> next() const { return end_ ? end_->feed->next() : std::nullopt; }
  Future<void> ready(std::size_t chunks) const { return end_ ? end_->feed->ready(chunks) : readyFuture(); }
  bool drained() const { return !end_ || end_->feed->drained(); }
  void giveBack(Chunk chunk) const {
    if (end_) end_->feed->giveBack(std::move(chunk));
  }

 private:
  struct End {
    explicit End(std::shared_ptr<RowFeed<Chunk>> f) : feed(std::move(f)) {}
    End(const End&) = delete;
    End& operator=(const End&) = delete;
    ~End() { feed->abandon(); }
    std::shared_ptr<RowFeed<Chunk>> feed;
  };
  std::shared_ptr<End> end_;
};

}  // namespace morvia
