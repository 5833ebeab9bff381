#pragma once
// A value read on the worker and kept in memory until a committed write touches one of
// its tables, for reads that many callers repeat between rare changes (the promotions in
// force are read on every scan, and change only with a sync). After such a write the
// kept value is dropped and read again at once, as a watched query would; callers in
// between wait for that read. Used on the executor's thread only.
#include "core/providers/on_ui.h"
#include "database/worker/query_executor.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPromise>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace morvia::db {

template <class T>
class CachedRead {
 public:
  using Query = std::function<T(SqliteConnection&)>;

  CachedRead(QueryExecutor& executor, TableSet tables) : executor_(executor), tables_(std::move(tables)) {
    QObject::connect(&executor_, &QueryExecutor::tablesChanged, &context_, [this](const QSet<QString>& changed) {
      if (!changed.intersects(tables_)) return;
      value_.reset();
      if (query_) start();  // read again now, so that the next caller finds it ready
    });
  }
  CachedRead(const CachedRead&) = delete;
  CachedRead& operator=(const CachedRead&) = delete;

  // The value of `query` for `key`: the kept one when it was read for the same key and
  // none of the tables changed since; otherwise the read under way, or a new one. A new
  // key replaces the old one (callers still waiting for the old key get its read). Every
  // caller gets a future of its own, finished on this thread.
  Future<T> get(const QString& key, Query query) {
    if (key != key_ || !query_) {
      key_ = key;
      query_ = std::move(query);
      value_.reset();
      start();
    } else if (value_) {
      return readyFuture(*value_);
    } else if (!reading_) {
      start();
    }
    auto waiter = std::make_shared<QPromise<T>>();
    waiter->start();
    waiting_.push_back({key, waiter});
    return waiter->future();
  }

 private:
  struct Waiter {
    QString key;
    std::shared_ptr<QPromise<T>> promise;
  };

  // Reads with the current query. Callers of the current key take only the newest read
  // (one that a table change overtook is followed by another).
  void start() {
    const int serial = ++serial_;
    const QString key = key_;
    reading_ = true;
    onUi(
        executor_.read(query_), &context_,
        [this, serial, key](T value) {
          const bool newest = serial == serial_;
          if (newest) {
            reading_ = false;
            value_ = value;
          }
          settle(key, newest, [&](QPromise<T>& p) { p.addResult(value); });
        },
        [this, serial, key](const Failure& failure) {
          const bool newest = serial == serial_;
          if (newest) {
            // A failed read is not kept: the next caller reads again.
            reading_ = false;
            query_ = nullptr;
          }
          settle(key, newest, [&](QPromise<T>& p) { p.setException(std::make_exception_ptr(failure)); });
        });
  }

  template <class Fn>
  void settle(const QString& key, bool newest, Fn&& fn) {
    std::vector<Waiter> answered;
    std::erase_if(waiting_, [&](Waiter& w) {
      if (w.key != key || (key == key_ && !newest)) return false;
      answered.push_back(std::move(w));
      return true;
    });
    for (auto& w : answered) {
      fn(*w.promise);
      w.promise->finish();
    }
  }

  QueryExecutor& executor_;
  const TableSet tables_;
  QObject context_;
  QString key_;
  Query query_;
  std::optional<T> value_;
  std::vector<Waiter> waiting_;
  bool reading_ = false;
  int serial_ = 0;
};

}  // namespace morvia::db
