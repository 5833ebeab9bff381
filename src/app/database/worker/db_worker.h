#pragma once
// The database worker: one thread that owns the one SQLite connection and runs jobs
// one at a time, in the order they were posted. A job posted as giving way (a slice of a
// long pull) runs only when no other job is queued and none has ended within the grace:
// the counter's reads and writes come one after another, each posted once the one before
// is back on the UI thread, and the grace keeps a slice from slipping in between them.
// It gives way for a quarter second at most (four graces when they are longer), so other
// jobs that never pause cannot starve it.
#include "database/worker/sqlite_connection.h"

#include <atomic>
#include <chrono>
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

  // How long the worker waits, after another job ended, before it starts a job that
  // gives way: a few hops of the UI thread.
  static constexpr std::chrono::milliseconds kDefaultGrace{40};

  // Queues a job; the thread starts with the first one. After stop() the job is run
  // at once with null and an error, on the caller's thread.
  void post(Job job);
  // Queues a job that gives way to every other job (see above); the jobs that give way
  // run in the order they were posted.
  void postGivingWay(Job job);
  void setGrace(std::chrono::milliseconds grace);
  // The time the grace is measured in. The program keeps the steady clock; a test hands
  // a clock it moves itself and calls clockMoved() after each move, so that no test
  // waits out a grace. With such a clock the worker sleeps until a job, stop() or
  // clockMoved() wakes it.
  using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;
  void setClock(SteadyNow now);
  void clockMoved();
  // Runs every queued job, closes the connection and ends the thread. Idempotent.
  void stop();

  bool isWorkerThread() const { return std::this_thread::get_id() == threadId_.load(); }
  bool isOpen() const { return open_.load(); }

 private:
  void loop();
  void enqueue(Job job, bool givingWay);
  std::chrono::steady_clock::time_point now() const { return now_ ? now_() : std::chrono::steady_clock::now(); }

  Opener opener_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  std::deque<Job> givingWay_;
  std::chrono::milliseconds grace_ = kDefaultGrace;
  std::chrono::steady_clock::time_point lastEnded_{};
  SteadyNow now_;
  bool clockMoved_ = false;
  bool stopping_ = false;
  bool started_ = false;
  std::thread thread_;
  std::atomic<std::thread::id> threadId_{};
  std::atomic<bool> open_{false};
};

}  // namespace morvia::db
