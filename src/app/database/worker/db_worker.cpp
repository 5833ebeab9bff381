#include "database/worker/db_worker.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace morvia::db {

namespace {
// The longest a job that gives way waits for others: about one slice of a pull.
constexpr std::chrono::milliseconds kLongestGiveWay{250};
}  // namespace

DbWorker::DbWorker(Opener opener) : opener_(std::move(opener)) {}

DbWorker::~DbWorker() { stop(); }

void DbWorker::post(Job job) { enqueue(std::move(job), false); }

void DbWorker::postGivingWay(Job job) { enqueue(std::move(job), true); }

void DbWorker::setGrace(std::chrono::milliseconds grace) {
  std::lock_guard lock(mutex_);
  grace_ = grace;
}

void DbWorker::setClock(SteadyNow now) {
  {
    std::lock_guard lock(mutex_);
    now_ = std::move(now);
    lastEnded_ = {};  // a reading of the other clock means nothing on this one
  }
  wake_.notify_one();
}

void DbWorker::clockMoved() {
  {
    std::lock_guard lock(mutex_);
    clockMoved_ = true;
  }
  wake_.notify_one();
}

void DbWorker::enqueue(Job job, bool givingWay) {
  {
    std::unique_lock lock(mutex_);
    if (!stopping_) {
      (givingWay ? givingWay_ : queue_).push_back(std::move(job));
      if (!started_) {
        started_ = true;
        thread_ = std::thread([this] { loop(); });
      }
      lock.unlock();
      wake_.notify_one();
      return;
    }
  }
  job(nullptr, std::make_exception_ptr(DatabaseError(SQLITE_MISUSE, QStringLiteral("database closed"))));
}

void DbWorker::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
}

void DbWorker::loop() {
  threadId_.store(std::this_thread::get_id());
  std::unique_ptr<SqliteConnection> connection;
  // When the job that gives way at the front of its queue began to wait: it gives way for
  // a while only, so that other jobs coming without pause (a watch that re-reads, say)
  // never starve a pull.
  // (A flag beside the time, not an optional: GCC 12 sees the optional as maybe unset
  // where only a set one is read, and optimised builds warn.)
  std::chrono::steady_clock::time_point waitingSince{};
  bool waiting = false;
  for (;;) {
    Job job;
    bool gaveWay = false;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !givingWay_.empty(); });
        const auto now = this->now();
        const auto longest = std::max(grace_ * 4, kLongestGiveWay);
        if (!givingWay_.empty() && !waiting) {
          waitingSince = now;
          waiting = true;
        }
        const bool overdue = !givingWay_.empty() && now - waitingSince >= longest;
        if (!queue_.empty() && !overdue) {
          job = std::move(queue_.front());
          queue_.pop_front();
          break;
        }
        if (givingWay_.empty()) break;  // stopping, and everything queued has run
        // A job that gives way waits out the grace after the last other job (another job
        // posted meanwhile goes first), but no longer than `longest` in all. Stopping
        // waits for nothing.
        const auto due = std::min(lastEnded_ + grace_, waitingSince + longest);
        if (!overdue && !stopping_ && now < due) {
          if (!now_) {
            wake_.wait_until(lock, due, [this] { return stopping_ || !queue_.empty(); });
          } else {
            clockMoved_ = false;
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || clockMoved_; });
          }
          continue;
        }
        job = std::move(givingWay_.front());
        givingWay_.pop_front();
        waiting = false;
        gaveWay = true;
        break;
      }
      if (!job) break;
    }
    if (!connection) {
      try {
        connection = opener_();
        open_.store(true);
      } catch (...) {
        job(nullptr, std::current_exception());
        continue;
      }
    }
    job(connection.get(), nullptr);
    if (!gaveWay) {
      std::lock_guard lock(mutex_);
      lastEnded_ = now();
    }
  }
  connection.reset();
  open_.store(false);
}

}  // namespace morvia::db
