// The worker, write transactions, table-change publication and watched queries, on
// scratch tables of a real file.
#include "db_fixture.h"
#include "database/worker/query_executor.h"
#include "sync_counter.h"
#include "platform/future.h"

#include <QtCore/QEventLoop>
#include <QtCore/QThread>

#include <atomic>
#include <deque>
#include <thread>

using namespace morvia;
using namespace morvia::db;
using morvia::db::test::Collector;
using morvia::db::test::failureOf;
using morvia::db::test::get;

namespace {

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    executor_ = std::make_unique<QueryExecutor>([this] {
      ++opens_;
      if (failOpens_ > 0) {
        --failOpens_;
        throw DatabaseError(14, QStringLiteral("unable to open"));
      }
      auto c = std::make_unique<SqliteConnection>(dir_.filePath(QStringLiteral("scratch.sqlite")));
      c->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, v TEXT NOT NULL);"
                             "CREATE TABLE IF NOT EXISTS other (id INTEGER PRIMARY KEY)"));
      return c;
    });
    QObject::connect(executor_.get(), &QueryExecutor::tablesChanged, &context_,
                     [this](const QSet<QString>& t) { published_.push_back(t); });
  }
  void TearDown() override { executor_->close(); }

  Future<void> insert(const QString& v, const TableSet& tables = {QStringLiteral("items")}) {
    return executor_->write(tables, [v](SqliteConnection& c) {
      c.execute(QStringLiteral("INSERT INTO items (v) VALUES (?)"), v);
    });
  }
  qint64 count() {
    return get(executor_->read([](SqliteConnection& c) {
      Statement st = c.prepare(QStringLiteral("SELECT COUNT(*) FROM items"));
      st.step();
      return st.int64(0);
    }));
  }
  std::function<qint64(SqliteConnection&)> countQuery() {
    return [this](SqliteConnection& c) {
      ++queryRuns_;
      Statement st = c.prepare(QStringLiteral("SELECT COUNT(*) FROM items"));
      st.step();
      return st.int64(0);
    };
  }

  QTemporaryDir dir_;
  std::unique_ptr<QueryExecutor> executor_;
  std::vector<QSet<QString>> published_;
  std::atomic<int> opens_{0};
  std::atomic<int> failOpens_{0};
  std::atomic<int> queryRuns_{0};
  QObject context_;
};

TEST_F(WorkerTest, JobsRunOnOneThreadThatIsNotTheCallersAndOpenLazily) {
  EXPECT_EQ(opens_, 0) << "nothing opens before the first job";
  const Qt::HANDLE ui = QThread::currentThreadId();
  std::vector<Qt::HANDLE> threads;
  for (int i = 0; i < 5; ++i) threads.push_back(get(executor_->read([](SqliteConnection&) { return QThread::currentThreadId(); })));
  for (auto t : threads) {
    EXPECT_NE(t, ui);
    EXPECT_EQ(t, threads.front());
  }
  EXPECT_EQ(opens_, 1);
}

TEST_F(WorkerTest, AFailedOpeningFailsThatJobAndTheNextJobOpensAgain) {
  failOpens_ = 1;
  auto failure = failureOf(insert(QStringLiteral("a")));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), 14);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(opens_, 2);
}

TEST_F(WorkerTest, CommittedWritePublishesItsTablesAndRollbackPublishesNothing) {
  get(insert(QStringLiteral("a")));
  morvia::test::flushEvents();
  ASSERT_EQ(published_.size(), 1u);
  EXPECT_EQ(published_[0], TableSet{QStringLiteral("items")});

  // A job that fails after writing leaves nothing behind and announces nothing.
  auto failure = failureOf(executor_->write({QStringLiteral("items")}, [](SqliteConnection& c) {
    c.execute(QStringLiteral("INSERT INTO items (v) VALUES ('b')"));
    c.execute(QStringLiteral("INSERT INTO items (v) VALUES (NULL)"));  // NOT NULL
  }));
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->detail().indexOf(QStringLiteral("NOT NULL")), -1) << failure->detail().toStdString();
  morvia::test::flushEvents();
  EXPECT_EQ(published_.size(), 1u);
  EXPECT_EQ(count(), 1);
}

TEST_F(WorkerTest, DeleteWithoutWhereIsPublishedBecauseTheWriteDeclaresItsTables) {
  get(insert(QStringLiteral("a")));
  get(insert(QStringLiteral("b")));
  morvia::test::flushEvents();
  published_.clear();
  get(executor_->write({QStringLiteral("items")}, [](SqliteConnection& c) { c.exec(QStringLiteral("DELETE FROM items")); }));
  morvia::test::flushEvents();
  ASSERT_EQ(published_.size(), 1u);
  EXPECT_TRUE(published_[0].contains(QStringLiteral("items")));
  EXPECT_EQ(count(), 0);
}

TEST_F(WorkerTest, WriteThatChangesNoRowPublishesNothing) {
  get(executor_->write({QStringLiteral("items")}, [](SqliteConnection& c) {
    c.execute(QStringLiteral("UPDATE items SET v = 'x' WHERE id = 999"));
  }));
  morvia::test::flushEvents();
  EXPECT_TRUE(published_.empty());
}

TEST_F(WorkerTest, AnUnsyncedWriteIsMadeDurableByTheNextSyncAndPublishedOnlyThen) {
  db::test::countSyncs();  // before the file opens
  get(insert(QStringLiteral("a")));
  morvia::test::flushEvents();
  published_.clear();
  const auto unsynced = [this](const QString& v, const TableSet& tables = {QStringLiteral("items")}) {
    return executor_->writeUnsynced(tables, [v](SqliteConnection& c) {
      c.execute(QStringLiteral("INSERT INTO items (v) VALUES (?)"), v);
    });
  };
  const auto log = [] { return db::test::syncsSoFar(); };
  const qint64 start = log().log;

  get(unsynced(QStringLiteral("b")));
  morvia::test::flushEvents();
  EXPECT_EQ(log().log, start) << "its commit left the sync for later";
  EXPECT_GT(log().unsyncedLogWrites, 0);
  EXPECT_TRUE(published_.empty()) << "nothing is told before it is durable";
  EXPECT_EQ(count(), 2) << "though it is committed";

  // A failing unsynced write rolls back and leaves the commits after it synced.
  EXPECT_TRUE(failureOf(executor_->writeUnsynced({QStringLiteral("items")}, [](SqliteConnection& c) {
    c.execute(QStringLiteral("INSERT INTO items (v) VALUES ('x')"));
    c.execute(QStringLiteral("INSERT INTO items (v) VALUES (NULL)"));  // NOT NULL
  })));
  get(insert(QStringLiteral("c"), {QStringLiteral("other")}));
  morvia::test::flushEvents();
  EXPECT_EQ(log().log, start + 1) << "one sync for both commits";
  EXPECT_EQ(log().unsyncedLogWrites, 0);
  ASSERT_EQ(published_.size(), 1u);
  EXPECT_EQ(published_[0], (TableSet{QStringLiteral("items"), QStringLiteral("other")}));
  get(executor_->syncLog());
  EXPECT_EQ(log().log, start + 1) << "nothing was left to sync";

  // With no synced commit after it, syncLog syncs once and publishes it.
  published_.clear();
  get(unsynced(QStringLiteral("d")));
  get(executor_->syncLog());
  morvia::test::flushEvents();
  EXPECT_EQ(log().log, start + 2);
  EXPECT_EQ(log().unsyncedLogWrites, 0);
  EXPECT_EQ(published_, (std::vector<QSet<QString>>{TableSet{QStringLiteral("items")}}));
  get(executor_->syncLog());
  EXPECT_EQ(log().log, start + 2);
}

TEST_F(WorkerTest, WatchEmitsAtOnceThenAfterEveryWriteToItsOwnTables) {
  Collector<qint64> seen(executor_->watch<qint64>({QStringLiteral("items")}, countQuery()), &context_);
  ASSERT_TRUE(seen.waitFor(1));
  EXPECT_EQ(seen.values, std::vector<qint64>{0});

  get(insert(QStringLiteral("a")));
  ASSERT_TRUE(seen.waitFor(2));
  EXPECT_EQ(seen.values.back(), 1);

  // Another table: no re-run at all.
  const int runs = queryRuns_;
  get(executor_->write({QStringLiteral("other")}, [](SqliteConnection& c) {
    c.execute(QStringLiteral("INSERT INTO other DEFAULT VALUES"));
  }));
  morvia::test::flushEvents();
  EXPECT_EQ(queryRuns_, runs);

  // Its table with the same result (twice): delivered each time all the same.
  // The count to wait for is taken before the write: waiting for the write's future
  // turns the event loop, so the re-run may already have been delivered by then.
  for (const char* v : {"b", "c"}) {
    const std::size_t expected = seen.values.size() + 1;
    get(executor_->write({QStringLiteral("items")}, [v](SqliteConnection& c) {
      c.execute(QStringLiteral("UPDATE items SET v = ?"), QString::fromLatin1(v));
    }));
    ASSERT_TRUE(seen.waitFor(expected));
  }
  EXPECT_EQ(seen.values, (std::vector<qint64>{0, 1, 1, 1}));
}

TEST_F(WorkerTest, DistinctWatchSkipsAResultEqualToTheLastOne) {
  Collector<qint64> seen(executor_->watchDistinct<qint64>({QStringLiteral("items")}, countQuery()), &context_);
  ASSERT_TRUE(seen.waitFor(1));
  get(insert(QStringLiteral("a")));
  ASSERT_TRUE(seen.waitFor(2));
  const int runs = queryRuns_;
  get(executor_->write({QStringLiteral("items")}, [](SqliteConnection& c) {
    c.execute(QStringLiteral("UPDATE items SET v = 'b'"));
  }));
  ASSERT_TRUE(morvia::test::waitUntil([&] { return queryRuns_ > runs; }));
  count();
  morvia::test::flushEvents();
  EXPECT_EQ(seen.values, (std::vector<qint64>{0, 1}));
}

TEST_F(WorkerTest, BurstOfWritesKeepsOneRerunInFlightAndOnePending) {
  Collector<qint64> seen(executor_->watch<qint64>({QStringLiteral("items")}, countQuery()), &context_);
  // All ten writes are queued behind the first read before any result comes back.
  QFuture<void> last;
  for (int i = 0; i < 10; ++i) last = insert(QString::number(i));
  get(last);
  ASSERT_TRUE(morvia::test::waitUntil([&] { return queryRuns_ >= 3; }));
  count();  // one more round trip: the worker is idle and every result has come back
  morvia::test::flushEvents();
  EXPECT_EQ(queryRuns_, 3) << "the first read, one re-run for the burst, one for the pending mark";
  EXPECT_EQ(seen.values, (std::vector<qint64>{0, 10, 10})) << "every run is delivered, equal or not";
}

TEST_F(WorkerTest, CancelledWatchIsDroppedAndCloseEndsStreams) {
  bool done = false;
  auto stream = executor_->watch<qint64>({QStringLiteral("items")}, countQuery());
  Collector<qint64> seen(stream, &context_);
  ASSERT_TRUE(seen.waitFor(1));
  seen.subscription.cancel();
  get(insert(QStringLiteral("a")));
  morvia::test::flushEvents();
  EXPECT_EQ(executor_->watchCount(), 0);

  auto second = executor_->watch<qint64>({QStringLiteral("items")}, countQuery());
  Subscription kept = second.listen(&context_, [](const qint64&) {}, {}, [&] { done = true; });
  executor_->close();
  EXPECT_TRUE(done);
  EXPECT_TRUE(failureOf(insert(QStringLiteral("late")))) << "a closed database refuses new jobs";
}

// A watcher that goes away, by its subscription (a member of a destroyed object) or by
// its context object, stops the watched query: writes no longer re-run it.
TEST_F(WorkerTest, WatchWithoutLiveListenerStopsRunning) {
  struct Watcher : QObject {
    Subscription subscription;
    int seen = 0;
  };
  const auto writeTwentyTimes = [this] {
    QFuture<void> last;
    for (int i = 0; i < 20; ++i) {
      last = insert(QString::number(i));
      get(last);
      morvia::test::flushEvents();
    }
    count();
    morvia::test::flushEvents();
  };

  // The subscription held by the watcher ends with it.
  auto* watcher = new Watcher;
  watcher->subscription = executor_->watch<qint64>({QStringLiteral("items")}, countQuery())
                              .listen(watcher, [watcher](const qint64&) { ++watcher->seen; });
  ASSERT_TRUE(morvia::test::waitUntil([&] { return watcher->seen == 1; }));
  delete watcher;
  int runs = queryRuns_;
  writeTwentyTimes();
  EXPECT_EQ(queryRuns_, runs) << "no re-run after the watcher was deleted";
  EXPECT_EQ(executor_->watchCount(), 0);

  // A subscription kept elsewhere whose context object died no longer counts either.
  auto* context = new QObject;
  int seen = 0;
  Subscription outlives = executor_->watch<qint64>({QStringLiteral("items")}, countQuery())
                              .listen(context, [&seen](const qint64&) { ++seen; });
  ASSERT_TRUE(morvia::test::waitUntil([&] { return seen == 1; }));
  delete context;
  runs = queryRuns_;
  writeTwentyTimes();
  EXPECT_EQ(queryRuns_, runs);
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(outlives.isActive());
}

TEST_F(WorkerTest, FailingWatchQueryDeliversTheErrorAndKeepsWatching) {
  std::atomic<bool> fail{true};
  Collector<qint64> seen(executor_->watch<qint64>({QStringLiteral("items")},
                                                  [&fail](SqliteConnection& c) -> qint64 {
                                                    if (fail) c.exec(QStringLiteral("SELECT * FROM missing_table"));
                                                    return 7;
                                                  }),
                         &context_);
  ASSERT_TRUE(morvia::test::waitUntil([&] { return !seen.errors.empty(); }));
  fail = false;
  get(insert(QStringLiteral("a")));
  ASSERT_TRUE(seen.waitFor(1));
  EXPECT_EQ(seen.values.front(), 7);
}

// Reads chained with QFuture::then as the data-access objects and features chain them,
// from the thread that owns the executor, while the worker finishes earlier reads. Each
// continuation must run exactly once; a future finished by the worker while the caller
// attaches to it used to run its continuation twice (the second time over a promise
// already moved away, which crashed). Two callers at once, each on its own thread and
// event loop with its own executor over the same file.
int chainReads(const QString& file, int reads) {
  QEventLoop loop;  // gives a thread of its own an event loop to settle its futures on
  QueryExecutor executor([file] { return std::make_unique<SqliteConnection>(file); });
  std::atomic<int> runs{0};
  std::deque<QFuture<int>> posted;
  std::vector<QFuture<int>> chained;
  chained.reserve(static_cast<std::size_t>(reads));
  auto chain = [&](QFuture<int> f) {
    chained.push_back(f.then(QtFuture::Launch::Sync, [&runs](int v) {
      runs.fetch_add(1);
      return v + 1;
    }));
  };
  for (int i = 0; i < reads; ++i) {
    posted.push_back(executor.read([i](SqliteConnection&) { return i; }));
    // Attach while the worker is finishing the read: right after it shows as finished
    // when it is finished elsewhere, or after a bounded spin when it is not.
    for (int spin = 0; spin < 2000 && !posted.back().isFinished(); ++spin) {
    }
    chain(posted.front());
    posted.pop_front();
    if (i % 256 == 255) morvia::test::waitUntil([&] { return chained.back().isFinished(); });
  }
  while (!posted.empty()) {
    chain(posted.front());
    posted.pop_front();
  }
  const bool settled = morvia::test::waitUntil([&] {
    return std::all_of(chained.begin(), chained.end(), [](const QFuture<int>& f) { return f.isFinished(); });
  });
  executor.close();
  if (!settled) return -1;
  for (int i = 0; i < reads; ++i)
    if (chained[static_cast<std::size_t>(i)].result() != i + 1) return -2;
  return runs.load();
}

TEST(WorkerStressTest, ContinuationsChainedOnReadsRunOnceFromTwoThreads) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("stress.sqlite"));
  constexpr int kReads = 20000;
  std::atomic<int> otherRuns{-3};
  std::thread other([&] { otherRuns = chainReads(file, kReads); });
  EXPECT_EQ(chainReads(file, kReads), kReads);
  other.join();
  EXPECT_EQ(otherRuns.load(), kReads);
}

}  // namespace
