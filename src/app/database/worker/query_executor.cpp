#include "database/worker/query_executor.h"

#include <algorithm>

namespace morvia::db {

QueryExecutor::QueryExecutor(DbWorker::Opener opener, QObject* parent)
    : QObject(parent), home_(QThread::currentThread()), worker_(std::move(opener)) {}

QueryExecutor::~QueryExecutor() {
  close();
  // The jobs that ran while closing have handed their outcomes over; they are settled
  // now rather than dropped with the inbox, which would cancel their futures.
  if (QThread::currentThread() == home_) inbox_.drain();
}

void QueryExecutor::close() {
  if (!closed_) {
    closed_ = true;
    auto watches = std::move(watches_);
    watches_.clear();
    for (auto& w : watches) w->close();
  }
  worker_.stop();
}

void QueryExecutor::inTransaction(SqliteConnection& c, const TableSet& tables, const std::function<void()>& body) {
  c.takeTouched();
  c.exec(QStringLiteral("BEGIN IMMEDIATE"));
  const std::int64_t before = c.totalChanges();
  try {
    body();
    c.exec(QStringLiteral("COMMIT"));
  } catch (...) {
    if (c.inTransaction()) {
      try {
        c.exec(QStringLiteral("ROLLBACK"));
      } catch (...) {
        // The original error is the one worth reporting.
      }
    }
    c.takeTouched();
    throw;
  }
  TableSet changed = tables;
  changed.unite(c.takeTouched());
  if (c.totalChanges() == before || changed.isEmpty()) return;
  toHome([this, changed] { dispatch(changed); });
}

void QueryExecutor::dispatch(const TableSet& tables) {
  if (closed_) return;
  std::erase_if(watches_, [](const std::shared_ptr<WatchBase>& w) { return w->abandoned(); });
  // A listener may start new watches while being called: walk a copy.
  auto watches = watches_;
  for (auto& w : watches) {
    if (w->tables.intersects(tables)) w->changed();
  }
  Q_EMIT tablesChanged(tables);
}

}  // namespace morvia::db
