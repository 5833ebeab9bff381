#pragma once
// The database worker: one thread that owns the one SQLite connection and runs jobs
// one at a time, in the order they were posted.
#include "database/worker/sqlite_connection.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace morvia::db {

class DbWorker {
 public:
  // Opens the connection on the worker thread, including the schema creation or
  // upgrade. It runs before the first job; when it throws, that job fails with the
  // error and the next job tries to open again.
  using Opener = std::function<std::unique_ptr<SqliteConnection>()>;
  // A job gets the connection, or null together with the error that kept it from opening.
  using Job = std::function<void(SqliteConnection*, std::exception_ptr)>;

  explicit DbWorker(Opener opener);
  DbWorker(const DbWorker&) = delete;
  DbWorker& operator=(const DbWorker&) = delete;
  ~DbWorker();

  // Queues a job; the thread starts with the first one. After stop() the job is run
  // at once with null and an error, on the caller's thread.
  void post(Job job);
  // Runs every queued job, closes the connection and ends the thread. Idempotent.
  void stop();

  bool isWorkerThread() const { return std::this_thread::get_id() == threadId_.load(); }
  bool isOpen() const { return open_.load(); }

 private:
  void loop();

  Opener opener_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  bool started_ = false;
  std::thread thread_;
  std::atomic<std::thread::id> threadId_{};
  std::atomic<bool> open_{false};
};

}  // namespace morvia::db
