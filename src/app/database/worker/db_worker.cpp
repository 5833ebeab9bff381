#include "database/worker/db_worker.h"

#include <sqlite3.h>

namespace morvia::db {

DbWorker::DbWorker(Opener opener) : opener_(std::move(opener)) {}

DbWorker::~DbWorker() { stop(); }

void DbWorker::post(Job job) { enqueue(std::move(job), false); }

void DbWorker::postGivingWay(Job job) { enqueue(std::move(job), true); }

void DbWorker::setGrace(std::chrono::milliseconds grace) {
  std::lock_guard lock(mutex_);
  grace_ = grace;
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
  for (;;) {
    Job job;
    bool gaveWay = false;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || !givingWay_.empty(); });
        if (!queue_.empty()) {
          job = std::move(queue_.front());
          queue_.pop_front();
          break;
        }
        if (givingWay_.empty()) break;  // stopping, and everything queued has run
        // Only a job that gives way is left: it waits out the grace after the last other
        // job, and another job posted meanwhile goes first. Stopping waits for nothing.
        const auto due = lastEnded_ + grace_;
        if (!stopping_ && std::chrono::steady_clock::now() < due) {
          wake_.wait_until(lock, due, [this] { return stopping_ || !queue_.empty(); });
          continue;
        }
        job = std::move(givingWay_.front());
        givingWay_.pop_front();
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
      lastEnded_ = std::chrono::steady_clock::now();
    }
  }
  connection.reset();
  open_.store(false);
}

}  // namespace morvia::db
