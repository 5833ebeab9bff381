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

namespace {
// Leaves COMMIT's sync off for one write and puts it back however the write ends. SQLite
// refuses the change inside a transaction: a sync that could not be put back (a rollback
// that failed) is put back before the next synced write, or that write fails.
class CommitSyncOff {
 public:
  CommitSyncOff(SqliteConnection& c, bool off) : c_(off ? &c : nullptr) {
    if (off) c.setCommitSync(false);
    else if (!c.commitSyncs()) c.setCommitSync(true);
  }
  ~CommitSyncOff() {
    if (!c_) return;
    try {
      c_->setCommitSync(true);
    } catch (...) {
      // Left for the next synced write, above.
    }
  }
  CommitSyncOff(const CommitSyncOff&) = delete;
  CommitSyncOff& operator=(const CommitSyncOff&) = delete;

 private:
  SqliteConnection* c_;
};
}  // namespace

void QueryExecutor::inTransaction(SqliteConnection& c, const TableSet& tables, const std::function<void()>& body,
                                  bool sync) {
  // Without a log there is no later sync that would cover this commit: it syncs as usual.
  const bool deferred = !sync && c.isWal();
  const CommitSyncOff syncOff(c, deferred);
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
  // A table the job marked is published even when this transaction changed no row: a
  // write done in several transactions (the catalogue pull's slices) declares nothing
  // up front and marks its tables in the last one, so watched queries re-run once for
  // all of it rather than after every slice.
  const TableSet marked = c.takeTouched();
  changed.unite(marked);
  if (c.totalChanges() == before && marked.isEmpty()) return;
  if (deferred) {
    c.leftUnsynced(changed);
    return;
  }
  // A changed row is a page written to the log, which this COMMIT synced: the commits
  // that left their sync for later are durable with it.
  changed.unite(c.logSynced());
  publish(changed);
}

void QueryExecutor::publish(const TableSet& tables) {
  if (tables.isEmpty()) return;
  toHome([this, tables] { dispatch(tables); });
}

Future<void> QueryExecutor::syncLog() {
  return read([this](SqliteConnection& c) { publish(c.syncLog()); });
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
