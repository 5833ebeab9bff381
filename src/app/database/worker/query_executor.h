#pragma once
// Jobs on the database worker, seen from the thread that owns the database object
// (the UI thread): reads, write transactions that publish the tables they changed,
// and watched queries that re-run after such a publication.
#include "core/providers/failure.h"
#include "core/providers/stream.h"
#include "core/providers/thread_inbox.h"
#include "database/worker/db_worker.h"
#include "platform/future.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPromise>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace morvia::db {

// The SQL names of the tables a write changes or a watched query reads.
using TableSet = QSet<QString>;

namespace detail {
// What a job gave: its value, or the error it threw (or that kept it from running).
template <class R>
struct Outcome {
  std::optional<R> value;
  std::exception_ptr error;
  void settle(QPromise<R>& promise) {
    if (error) promise.setException(error);
    else promise.addResult(std::move(*value));
    promise.finish();
  }
};
template <>
struct Outcome<void> {
  std::exception_ptr error;
  void settle(QPromise<void>& promise) {
    if (error) promise.setException(error);
    promise.finish();
  }
};

// Runs `fn` on the connection (inside `wrap`, which runs what it is given) and keeps its
// value or its error; without a connection, the error that kept it from opening.
template <class R, class F, class Wrap>
Outcome<R> run(F& fn, SqliteConnection* c, std::exception_ptr error, Wrap&& wrap) {
  Outcome<R> out;
  if (!c) {
    out.error = error;
    return out;
  }
  try {
    if constexpr (std::is_void_v<R>) wrap([&] { fn(*c); });
    else wrap([&] { out.value.emplace(fn(*c)); });
  } catch (...) {
    out.error = std::current_exception();
  }
  return out;
}
}  // namespace detail

class WatchBase;

class QueryExecutor : public QObject {
  Q_OBJECT
 public:
  explicit QueryExecutor(DbWorker::Opener opener, QObject* parent = nullptr);
  ~QueryExecutor() override;

  // Runs `fn(SqliteConnection&)` on the worker, outside any transaction of its own.
  // The future is settled on this object's thread (see toHome), so call it from there
  // and chain on it there.
  template <class F>
  [[nodiscard]] auto read(F fn) -> Future<std::invoke_result_t<F&, SqliteConnection&>> {
    using R = std::invoke_result_t<F&, SqliteConnection&>;
    return post<R>([fn = std::move(fn)](SqliteConnection* c, std::exception_ptr error) mutable {
      return detail::run<R>(fn, c, error, [](auto&& body) { body(); });
    });
  }

  // Runs `fn` inside BEGIN IMMEDIATE ... COMMIT. When `fn` throws, or COMMIT fails,
  // everything is rolled back and nothing is published; otherwise the declared
  // tables (plus any the job marked on the connection) are published once COMMIT
  // has succeeded, if any row changed. The future is settled as a read's is, after
  // the publication.
  template <class F>
  [[nodiscard]] auto write(TableSet tables, F fn) -> Future<std::invoke_result_t<F&, SqliteConnection&>> {
    return transaction(std::move(tables), std::move(fn), true);
  }
  // The same, but COMMIT leaves the sync of the log to the next synced commit or to
  // syncLog(), so that a commit another follows at once costs no sync of its own. Until
  // then a crash may lose it (whole, never a part), so its tables are published only once
  // it is durable, and what it wrote is told to nobody before that (syncLog first).
  template <class F>
  [[nodiscard]] auto writeUnsynced(TableSet tables, F fn) -> Future<std::invoke_result_t<F&, SqliteConnection&>> {
    return transaction(std::move(tables), std::move(fn), false);
  }
  // A write that gives way (DbWorker): it starts only once no other job is queued and
  // none ended within the grace, or once it has waited a quarter second. For the slices
  // of a long pull, so that the counter's reads and writes, which come one after
  // another, wait for one slice at most.
  template <class F>
  [[nodiscard]] auto writeGivingWay(TableSet tables, F fn) -> Future<std::invoke_result_t<F&, SqliteConnection&>> {
    return transaction(std::move(tables), std::move(fn), true, true);
  }
  // Makes every commit so far durable: one sync of the log when a commit left its sync
  // for later and no synced commit came after it; nothing otherwise.
  [[nodiscard]] Future<void> syncLog();

  // A stream of the query's result: the first result as soon as it is read, then the
  // result again after every published change of one of `tables`, also when it equals
  // the last one (a status written twice with the same value is two events). At most
  // one re-run is in flight and one pending, so writes that land while a re-run is
  // under way are answered together by the next one. The query stops for good once no
  // live listener is left (every subscription ended or its context destroyed).
  template <class T>
  Stream<T> watch(TableSet tables, std::function<T(SqliteConnection&)> query) {
    return startWatch<T>(std::move(tables), std::move(query), false);
  }
  // The same, but a result equal to the last one delivered is not delivered again
  // (for the few watches whose callers want a value only when it changes).
  template <class T>
  Stream<T> watchDistinct(TableSet tables, std::function<T(SqliteConnection&)> query) {
    return startWatch<T>(std::move(tables), std::move(query), true);
  }

  // Runs `fn` on the worker and hands its value or failure to this object's thread.
  template <class T>
  void readThen(std::function<T(SqliteConnection&)> fn, std::function<void(T)> onValue,
                std::function<void(const Failure&)> onError) {
    worker_.post([this, fn = std::move(fn), onValue = std::move(onValue), onError = std::move(onError)](
                     SqliteConnection* c, std::exception_ptr error) mutable {
      auto outcome = detail::run<T>(fn, c, error, [](auto&& body) { body(); });
      toHome([outcome = std::move(outcome), onValue = std::move(onValue), onError = std::move(onError)]() mutable {
        if (outcome.error) onError(Failure::from(outcome.error));
        else onValue(std::move(*outcome.value));
      });
    });
  }

  // Closes every watched stream, then runs what is queued and closes the connection.
  void close();
  bool isClosed() const { return closed_; }
  DbWorker& worker() { return worker_; }
  int watchCount() const { return static_cast<int>(watches_.size()); }

 Q_SIGNALS:
  // Emitted on this object's thread after a committed write changed these tables.
  void tablesChanged(const QSet<QString>& tables);

 private:
  // Posts a job whose outcome settles the returned future on this object's thread.
  template <class R, class Job>
  Future<R> post(Job job, bool givingWay = false) {
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    // The promise travels on to the home thread with the outcome: the worker never holds
    // the last reference, so it never destroys what the home thread reads.
    DbWorker::Job posted = [this, promise, job = std::move(job)](SqliteConnection* c, std::exception_ptr error) mutable {
      toHome([promise = std::move(promise), outcome = job(c, error)]() mutable { outcome.settle(*promise); });
    };
    if (givingWay) worker_.postGivingWay(std::move(posted));
    else worker_.post(std::move(posted));
    return future;
  }
  // Runs `work` on this object's thread: at once when called there (or when there is no
  // application object, hence no event loop), otherwise through the inbox. Futures are
  // settled there, where they are chained: Qt 6.4's QFuture::then runs a continuation
  // twice when it is attached while another thread finishes the future (it sees the
  // future finished, runs the continuation, then stores it, and the finishing thread runs
  // it again over a promise already moved away). Values reach this thread only through
  // the inbox's queue.
  void toHome(std::function<void()> work) {
    if (home_ == QThread::currentThread() || !QCoreApplication::instance()) work();
    else inbox_.post(std::move(work));
  }

  template <class F>
  auto transaction(TableSet tables, F fn, bool sync, bool givingWay = false)
      -> Future<std::invoke_result_t<F&, SqliteConnection&>> {
    using R = std::invoke_result_t<F&, SqliteConnection&>;
    return post<R>(
        [this, sync, tables = std::move(tables), fn = std::move(fn)](SqliteConnection* c,
                                                                     std::exception_ptr error) mutable {
          return detail::run<R>(fn, c, error, [&](auto&& body) { inTransaction(*c, tables, body, sync); });
        },
        givingWay);
  }
  template <class T>
  Stream<T> startWatch(TableSet tables, std::function<T(SqliteConnection&)> query, bool distinct);
  // Runs on the worker.
  void inTransaction(SqliteConnection& c, const TableSet& tables, const std::function<void()>& body, bool sync);
  // Publishes tables on this object's thread, when there are any.
  void publish(const TableSet& tables);
  // Runs on this object's thread.
  void dispatch(const TableSet& tables);

  QThread* const home_;
  ThreadInbox inbox_;
  DbWorker worker_;
  std::vector<std::shared_ptr<WatchBase>> watches_;
  bool closed_ = false;
};

class WatchBase {
 public:
  virtual ~WatchBase() = default;
  TableSet tables;
  virtual void changed() = 0;
  virtual bool abandoned() const = 0;
  virtual void close() = 0;
};

template <class T>
class WatchedQuery final : public WatchBase, public std::enable_shared_from_this<WatchedQuery<T>> {
 public:
  WatchedQuery(QueryExecutor* executor, std::function<T(SqliteConnection&)> query, bool distinct)
      : executor_(executor), query_(std::move(query)), distinct_(distinct) {}

  Stream<T> stream() const { return controller_.stream(); }

  void start() {
    inFlight_ = true;
    std::weak_ptr<WatchedQuery<T>> weak = this->weak_from_this();
    executor_->readThen<T>(
        query_,
        [weak](T value) {
          if (auto self = weak.lock()) self->arrived(std::move(value));
        },
        [weak](const Failure& failure) {
          if (auto self = weak.lock()) self->failed(failure);
        });
  }

  void changed() override {
    if (closed_ || abandoned()) return;
    if (inFlight_) pending_ = true;
    else start();
  }

  bool abandoned() const override { return closed_ || (delivered_ && !controller_.hasListeners()); }

  void close() override {
    closed_ = true;
    controller_.close();
  }

 private:
  void arrived(T value) {
    inFlight_ = false;
    if (closed_) return;
    delivered_ = true;
    if constexpr (std::equality_comparable<T>) {
      if (distinct_) {
        if (last_ && *last_ == value) return next();
        last_ = value;
      }
    }
    controller_.add(value);
    next();
  }
  void failed(const Failure& failure) {
    inFlight_ = false;
    if (closed_) return;
    delivered_ = true;
    controller_.addError(failure);
    next();
  }
  void next() {
    if (pending_ && !closed_ && !abandoned()) {
      pending_ = false;
      start();
    }
  }

  QueryExecutor* executor_;
  std::function<T(SqliteConnection&)> query_;
  StreamController<T> controller_;
  bool distinct_;
  std::optional<T> last_;
  bool inFlight_ = false;
  bool pending_ = false;
  bool delivered_ = false;
  bool closed_ = false;
};

template <class T>
Stream<T> QueryExecutor::startWatch(TableSet tables, std::function<T(SqliteConnection&)> query, bool distinct) {
  auto watched = std::make_shared<WatchedQuery<T>>(this, std::move(query), distinct);
  watched->tables = std::move(tables);
  Stream<T> stream = watched->stream();
  if (closed_) {
    watched->close();
    return stream;
  }
  watches_.push_back(watched);
  watched->start();
  return stream;
}

}  // namespace morvia::db
