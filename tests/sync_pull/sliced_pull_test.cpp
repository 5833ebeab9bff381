// A large products pull is written in slices of their own: another write waits for one
// slice at most, and the watermark moves only once the last slice is in.
#include "database/app_database.h"
#include "core/providers/future_steps.h"
#include "database/worker/db_worker.h"
#include "database/worker/query_executor.h"
#include "database/worker/typed_rows.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"
#include "sync_pull_fixture.h"

#include <atomic>
#include <chrono>

namespace morvia::test {
namespace {

using ProductsSync = product::GetProductsSyncRequest;

constexpr int kMany = 9000;  // five chunks of conversion: four of 2,000 and one of 1,000
const QString kNewest = QStringLiteral("2025-03-01T02:29:59.000123Z");  // p-8999's time
const QString kIndexWhole = QStringLiteral("INSERT INTO products_fts(products_fts, rank) VALUES ('integrity-check', 1)");

class SlicedPullTest : public SyncPullFixture {
 protected:
  void SetUp() override {
    SyncPullFixture::SetUp();
    // One chunk of conversion per slice; `between` stands for what happens between slices.
    auto slicing = std::make_shared<PullSlicing>();
    slicing->rows = 2000;
    slicing->between = [this](int written) {
      slicesSeen.push_back(written);
      if (onSlice) onSlice(written);
    };
    scope.overrideValue(pullSlicingProvider, slicing);
  }

  // A first small pull, so that the large one asks from a mark.
  void pullOneProduct() {
    server.reply(kProductsSyncPath, syncProducts(1));
    ASSERT_EQ(pull(QStringLiteral("products")), SyncOutcome::success(1));
    ASSERT_EQ(watermark(QStringLiteral("products")), QStringLiteral("2025-03-01T00:00:00.000123Z"));
    slicesSeen.clear();
  }

  std::vector<int> slicesSeen;
  std::function<void(int)> onSlice;
};

TEST_F(SlicedPullTest, APullCutAfterSomeSlicesKeepsTheMarkAndTheNextOneFinishesWithoutDuplicates) {
  pullOneProduct();
  const QString oldMark = watermark(QStringLiteral("products"));
  server.reply(kProductsSyncPath, syncProducts(kMany));

  // Cut after two slices, as a program closed halfway through the pull would be.
  onSlice = [](int written) {
    if (written == 2) throw Failure(QStringLiteral("cortado"));
  };
  EXPECT_EQ(pull(QStringLiteral("products")),
            SyncOutcome::failure(QStringLiteral("Error inesperado al sincronizar el catálogo.")));
  EXPECT_EQ(slicesSeen, (std::vector<int>{1, 2}));
  EXPECT_EQ(count(QStringLiteral("products")), 4000);  // the two slices committed
  EXPECT_EQ(watermark(QStringLiteral("products")), oldMark);
  EXPECT_EQ(queryOne(QStringLiteral("SELECT COUNT(*) FROM products_fts('\"duc\"')")), QStringLiteral("4000"));
  EXPECT_EQ(queryOne(kIndexWhole), QStringLiteral("NO ROW"));

  // The next pull asks from the old mark again and brings the whole catalogue; the rows
  // already there are written over, neither twice nor in the search index twice.
  onSlice = nullptr;
  slicesSeen.clear();
  EXPECT_EQ(pull(QStringLiteral("products")), SyncOutcome::success(kMany));
  EXPECT_EQ(marksSentTo<ProductsSync>(kProductsSyncPath),
            (std::vector<std::string>{"", oldMark.toStdString(), oldMark.toStdString()}));
  EXPECT_GE(slicesSeen.size(), 4u);  // five slices (a sixth finds the end when it comes late)
  EXPECT_EQ(count(QStringLiteral("products")), kMany);
  EXPECT_EQ(queryOne(QStringLiteral("SELECT COUNT(DISTINCT id) FROM products")), QString::number(kMany));
  EXPECT_EQ(queryOne(QStringLiteral("SELECT COUNT(*) FROM products_fts('\"duc\"')")), QString::number(kMany));
  EXPECT_EQ(queryOne(kIndexWhole), QStringLiteral("NO ROW"));
  EXPECT_EQ(watermark(QStringLiteral("products")), kNewest);
}

// A write queued while the pull runs (a sale, the device record of an enrolment) runs
// between two slices: it sees the catalogue half written, and is done before the pull.
TEST_F(SlicedPullTest, AnotherWriteQueuedDuringThePullRunsBetweenTwoSlices) {
  pullOneProduct();
  product::ListProductsResponse answer = syncProducts(kMany);
  // A pack whose component comes later in the answer, and one that loses its components
  // in this pull: the components are replaced once every product is in.
  auto* pack = answer.mutable_products(10);
  pack->set_is_pack(true);
  auto* part = pack->add_pack_items();
  part->set_product_id("p-8500");
  part->set_quantity(2);
  exec(QStringLiteral("INSERT INTO product_pack_items (pack_product_id, component_product_id, quantity) "
                      "VALUES ('p-0', 'p-1', 1)"));
  server.reply(kProductsSyncPath, answer);

  std::vector<QString> finished;
  QObject context;
  QFuture<std::int64_t> seen;
  onSlice = [&](int written) {
    if (written != 1) return;
    seen = database().transaction([](db::SqliteConnection& c) {
      c.execute(QStringLiteral("INSERT INTO product_pack_items (pack_product_id, component_product_id, quantity) "
                               "VALUES ('mine', 'p-2', 1)"));
      return db::selectInt(c, QStringLiteral("SELECT COUNT(*) FROM products"));
    });
    onUi(seen, &context, [&](std::int64_t) { finished.push_back(QStringLiteral("write")); }, [](const Failure&) {});
  };
  // Watched queries hear of the catalogue once, when the last slice is in.
  int announced = 0;
  QObject::connect(&database().executor(), &db::QueryExecutor::tablesChanged, &context,
                   [&](const QSet<QString>& tables) { announced += tables.contains(QStringLiteral("products")); });
  auto outcome = runner().runEntity(QStringLiteral("products"), kOrg);
  onUi(outcome, &context, [&](const std::optional<SyncOutcome>&) { finished.push_back(QStringLiteral("pull")); },
       [](const Failure&) {});
  const auto done = settle(outcome);
  ASSERT_TRUE(done.value && *done.value);
  EXPECT_EQ(**done.value, SyncOutcome::success(kMany));
  ASSERT_TRUE(seen.isFinished());
  EXPECT_EQ(seen.result(), 2000);  // one slice (p-0, of the first pull, among them)
  EXPECT_TRUE(waitUntil([&] { return finished.size() == 2; }));
  EXPECT_EQ(finished, (std::vector<QString>{QStringLiteral("write"), QStringLiteral("pull")}));
  EXPECT_EQ(announced, 1);

  EXPECT_EQ(count(QStringLiteral("products")), kMany);
  EXPECT_EQ(queryOne(QStringLiteral("SELECT group_concat(pack_product_id || '>' || component_product_id, ' ') FROM "
                                    "(SELECT * FROM product_pack_items ORDER BY pack_product_id)")),
            QStringLiteral("mine>p-2 p-10>p-8500"));
  EXPECT_EQ(watermark(QStringLiteral("products")), kNewest);
}

// The database worker's time, moved by the test: it runs an hour on at each reading
// unless held, so that no grace is ever waited out in real time, and stands still while
// held, so that a grace never runs out then.
class WorkerTime {
 public:
  // Starts from the steady clock's reading, which the worker's last job ended by.
  explicit WorkerTime(db::DbWorker& worker)
      : worker_(worker),
        ms_(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count()) {
    worker_.setClock([this] {
      const auto at = held_.load() ? ms_.load() : ms_.fetch_add(3'600'000) + 3'600'000;
      return std::chrono::steady_clock::time_point(std::chrono::milliseconds(at));
    });
  }
  ~WorkerTime() { worker_.setClock({}); }
  void hold() { held_ = true; }
  void release() {
    held_ = false;
    worker_.clockMoved();
  }

 private:
  db::DbWorker& worker_;
  std::atomic<std::int64_t> ms_;
  std::atomic<bool> held_{false};
};

// A scan at the counter is a few jobs one after the other (the product read, the
// promotions read, the cart's write), each posted once the one before is back on the UI
// thread. All of them run before the next slice: the scan waits for one slice at most.
// The worker's time stands still from the scan's start to its end: each hop of the UI
// thread between two of its jobs stays within the grace, however slow the machine.
TEST_F(SlicedPullTest, AScanDuringThePullWaitsForOneSliceAtMost) {
  pullOneProduct();
  server.reply(kProductsSyncPath, syncProducts(kMany));
  WorkerTime time(database().executor().worker());

  QObject context;
  std::vector<std::int64_t> productsSeen;  // by each job of the scan, on the worker
  QFuture<void> scan;
  auto seen = [&productsSeen](db::SqliteConnection& c) {
    productsSeen.push_back(db::selectInt(c, QStringLiteral("SELECT COUNT(*) FROM products")));
  };
  onSlice = [&](int written) {
    if (written != 1) return;
    // The scan starts as the next slice is about to be queued: its first job goes ahead,
    // the next ones come back once the slice waits, as a scan's do when the cashier scans
    // mid-pull.
    time.hold();
    QFuture<void> product = database().read([seen](db::SqliteConnection& c) { seen(c); });
    QFuture<void> promotions = thenOnUi(product, &context, [&, seen] {
      return database().read([seen](db::SqliteConnection& c) { seen(c); });
    });
    scan = thenOnUi(promotions, &context, [&, seen] {
      return database().write({QStringLiteral("local_sales")}, [seen](db::SqliteConnection& c) { seen(c); });
    });
    onUi(scan, &context, [&] { time.release(); }, [&](const Failure&) { time.release(); });
  };
  EXPECT_EQ(pull(QStringLiteral("products")), SyncOutcome::success(kMany));
  ASSERT_TRUE(scan.isFinished());
  EXPECT_EQ(productsSeen, (std::vector<std::int64_t>{2000, 2000, 2000})) << "no slice in between";
  EXPECT_EQ(count(QStringLiteral("products")), kMany);
}

}  // namespace
}  // namespace morvia::test
