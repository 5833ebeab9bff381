#include "database/worker/db_worker.h"

#include <sqlite3.h>

namespace morvia::db {

DbWorker::DbWorker(Opener opener) : opener_(std::move(opener)) {}

DbWorker::~DbWorker() { stop(); }

void DbWorker::post(Job job) {
  {
    std::unique_lock lock(mutex_);
    if (!stopping_) {
      queue_.push_back(std::move(job));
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
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) break;  // stopping, and everything queued has run
      job = std::move(queue_.front());
      queue_.pop_front();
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
  }
  connection.reset();
  open_.store(false);
}

}  // namespace morvia::db
