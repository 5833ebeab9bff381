/*
 * Drives a sync runner through pulls that stay unfinished until the test ends them, so that joined
 * runs, re-runs and failures happen in a fixed order. A test starts runs, ends the oldest waiting
 * pull with an outcome or a failure, and then looks at three things: the futures handed to the
 * callers, the entity versions in the preferences and the replica counter. The last tests read the
 * stores directly and check the order of the real registry.
 */
#include "features/sync_engine/data/stores/entity_versions_store.h"
#include "features/sync_engine/data/stores/watermark_store.h"
#include "features/sync_engine/domain/runner/sync_runner.h"
#include "platform/future.h"
#include "platform/ready_future.h"
#include "sync_pull_fixture.h"

#include <QtCore/QPromise>

#include <deque>

namespace morvia::test {
namespace {

// A syncable whose pulls finish when the test says so.
class HeldSyncable final : public Syncable {
 public:
  explicit HeldSyncable(QString entity) : entity_(std::move(entity)) {}
  QString entity() const override { return entity_; }
  Future<SyncOutcome> pull(const QString& orgId) override {
    // Grows at each start and never shrinks, so its size counts the pulls started, while `pending`
    // holds just those not yet ended.
    orgs.push_back(orgId);
    auto promise = std::make_shared<QPromise<SyncOutcome>>();
    promise->start();
    pending.push_back(promise);
    return promise->future();
  }
  // Waits until `count` pulls have started.
  void awaitPulls(size_t count) { EXPECT_TRUE(waitUntil([&] { return orgs.size() >= count; })); }
  // Ends the oldest pull still waiting, whatever its organisation, so with several in flight the
  // order of the calls decides which run gets which outcome.
  void finish(SyncOutcome outcome) {
    ASSERT_FALSE(pending.empty());
    auto promise = pending.front();
    pending.pop_front();
    promise->addResult(std::move(outcome));
    promise->finish();
    settleRunner();
  }
  void fail(const Failure& failure) {
    ASSERT_FALSE(pending.empty());
    auto promise = pending.front();
    pending.pop_front();
    // The waiters get the failure as an exception from the future, which is a different path from
    // a finished pull whose outcome carries an error.
    promise->setException(std::make_exception_ptr(failure));
    promise->finish();
    settleRunner();
  }

  // The runner's continuations are a few queued steps: let them all run.
  static void settleRunner() {
    for (int i = 0; i < 6; ++i) flushEvents();
  }

  std::vector<QString> orgs;
  std::deque<std::shared_ptr<QPromise<SyncOutcome>>> pending;

 private:
  QString entity_;
};

class SyncRunnerTest : public SyncPullFixture {
 protected:
  void SetUp() override {
    SyncPullFixture::SetUp();
    // Works on the fixture's own preferences, so a test can check the raw keys as well as what the
    // store reads back.
    versions = std::make_shared<EntityVersionsStore>(*prefs);
    EntityEffects effects;
    effects[QStringLiteral("notifications")] = [this](const QString&) {
      ++inboxRefreshes;
      return readyFuture(true);
    };
    // Brands and products can be pulled, "notifications" has just an effect, and an entity such as
    // "stock" is in neither: the three cases runEntity tells apart.
    runnerUnderTest = std::make_unique<SyncRunner>(SyncRegistry{brands, products}, effects, versions, replica);
  }
  std::optional<int64_t> storedVersion(const QString& entity) {
    // readAll leaves out an entity without a stored version, so an empty list means that none was
    // written.
    const auto all = versions->readAll({entity}, kOrg);
    return all.isEmpty() ? std::nullopt : std::optional<int64_t>(all.front().second);
  }

  std::shared_ptr<HeldSyncable> brands = std::make_shared<HeldSyncable>(QStringLiteral("brands"));
  std::shared_ptr<HeldSyncable> products = std::make_shared<HeldSyncable>(QStringLiteral("products"));
  std::shared_ptr<EntityVersionsStore> versions;
  std::shared_ptr<ProductsReplicaVersion> replica = std::make_shared<ProductsReplicaVersion>(0);
  std::unique_ptr<SyncRunner> runnerUnderTest;
  int inboxRefreshes = 0;
};

TEST_F(SyncRunnerTest, JoinersShareTheRunAndLeaveOneRerun) {
  auto first = runnerUnderTest->run(products, kOrg);
  // The last joiner brings version 9 to a run that began without one; the checks at the end show
  // that it is not stored.
  auto joiners = {runnerUnderTest->run(products, kOrg), runnerUnderTest->run(products, kOrg),
                  runnerUnderTest->run(products, kOrg, 9)};
  // Another organisation is another run.
  auto other = runnerUnderTest->run(products, QStringLiteral("org-2"));
  // One pull for each organisation: the three joiners started none.
  EXPECT_EQ(products->orgs.size(), 2u);

  // The front of the queue is org-1's first pull; org-2's stays pending behind it.
  products->finish(SyncOutcome::success(3));
  for (auto joiner : joiners) EXPECT_EQ(await(joiner), SyncOutcome::success(3));
  EXPECT_EQ(await(first), SyncOutcome::success(3));
  // Three applied rows move the counter from 0 to 1. The two later runs apply none, so it is still
  // 1 at the end.
  EXPECT_EQ(replica->state(), 1);

  // Exactly one more pull of org-1 started; it carries no version.
  products->awaitPulls(3);
  ASSERT_EQ(products->orgs.size(), 3u);
  EXPECT_EQ(products->orgs.back(), kOrg);
  products->finish(SyncOutcome::success(0));  // org-2's run
  products->finish(SyncOutcome::success(0));  // the re-run
  flushEvents();
  // Three joiners left a single re-run, and the re-run leaves no other: 2 pulls at first, 3 in
  // all.
  EXPECT_EQ(products->orgs.size(), 3u);
  EXPECT_FALSE(storedVersion(QStringLiteral("products")));
  EXPECT_EQ(replica->state(), 1);
}

TEST_F(SyncRunnerTest, StoresTheVersionOnlyAfterASuccessfulRun) {
  auto joined = runnerUnderTest->run(brands, kOrg);
  // Joins the run above, which carries no version, so 12 is not stored even though both the run
  // and its re-run succeed.
  auto versioned = runnerUnderTest->runEntity(QStringLiteral("brands"), kOrg, 12);
  brands->finish(SyncOutcome::success(1));
  await(joined);
  brands->awaitPulls(2);
  brands->finish(SyncOutcome::success(1));  // the re-run
  flushEvents();
  EXPECT_FALSE(storedVersion(QStringLiteral("brands")));

  versions->write(QStringLiteral("brands"), kOrg, 4);
  auto failed = runnerUnderTest->run(brands, kOrg, 7);
  brands->finish(SyncOutcome::failure(QStringLiteral("No se pudo conectar con el servidor.")));
  EXPECT_EQ(await(failed).error, QStringLiteral("No se pudo conectar con el servidor."));
  // The failed run came with 7, and the 4 written before it stays, so the entity still counts as
  // behind.
  EXPECT_EQ(storedVersion(QStringLiteral("brands")), 4);

  auto empty = runnerUnderTest->run(products, kOrg, 8);
  products->finish(SyncOutcome::success(0));
  await(empty);
  EXPECT_EQ(storedVersion(QStringLiteral("products")), 8);
  // A success without rows stores its version, 8, but leaves the replica counter alone, since no
  // product changed.
  EXPECT_EQ(replica->state(), 0);
}

TEST_F(SyncRunnerTest, AThrownPullReachesEveryWaiterAndStillReruns) {
  auto first = runnerUnderTest->run(brands, kOrg, 3);
  auto joiner = runnerUnderTest->run(brands, kOrg);
  brands->fail(Failure(QStringLiteral("disco lleno")));
  for (auto f : {first, joiner}) {
    auto done = settle(f);
    ASSERT_TRUE(done.failure);
    EXPECT_EQ(done.failure->message(), QStringLiteral("disco lleno"));
  }
  brands->awaitPulls(2);
  EXPECT_EQ(brands->orgs.size(), 2u);
  // Version 3 belonged to the run that threw, and the re-run does not take it over.
  EXPECT_FALSE(storedVersion(QStringLiteral("brands")));
  brands->finish(SyncOutcome::success(0));
}

TEST_F(SyncRunnerTest, EffectsAndUnknownEntities) {
  auto effect = settle(runnerUnderTest->runEntity(QStringLiteral("notifications"), kOrg, 5));
  ASSERT_TRUE(effect.value);
  // An effect gives no pull outcome, so the optional is empty although the effect ran and its
  // version 5 was stored.
  EXPECT_FALSE(*effect.value);
  EXPECT_EQ(inboxRefreshes, 1);
  EXPECT_EQ(prefs->value(QStringLiteral("sync_version_notifications_org-1")).toLongLong(), 5);

  auto unknown = settle(runnerUnderTest->runEntity(QStringLiteral("stock"), kOrg, 2));
  ASSERT_TRUE(unknown.value);
  EXPECT_FALSE(*unknown.value);
  // An unknown entity gives the same empty optional as an effect; the missing key is what shows
  // that nothing was done for it.
  EXPECT_FALSE(prefs->contains(QStringLiteral("sync_version_stock_org-1")));
  EXPECT_EQ(runnerUnderTest->byEntity(QStringLiteral("products")), products);
  EXPECT_EQ(runnerUnderTest->byEntity(QStringLiteral("stock")), nullptr);
}

TEST_F(SyncRunnerTest, StoresReadBackWhatTheyWrote) {
  versions->write(QStringLiteral("products"), kOrg, 41);
  const auto all = versions->readAll({QStringLiteral("brands"), QStringLiteral("products")}, kOrg);
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(all.front(), std::make_pair(QStringLiteral("products"), int64_t(41)));
  EXPECT_EQ(EntityVersionsStore::key(QStringLiteral("brands"), kOrg), QStringLiteral("sync_version_brands_org-1"));

  WatermarkStore marks(*prefs, QStringLiteral("brands"));
  EXPECT_EQ(marks.key(kOrg), QStringLiteral("brands_last_update_at_org-1"));
  EXPECT_FALSE(marks.read(kOrg));
  marks.write(kOrg, QString());
  EXPECT_TRUE(prefs->contains(marks.key(kOrg)));
  EXPECT_FALSE(marks.read(kOrg));  // an empty text reads as no mark
  marks.write(kOrg, QStringLiteral("2025-03-02T09:30:00.250123Z"));
  EXPECT_EQ(marks.read(kOrg), QStringLiteral("2025-03-02T09:30:00.250123Z"));
  marks.reset(kOrg);
  // Writing an empty text keeps the key, while a reset removes it; both read as no mark.
  EXPECT_FALSE(prefs->contains(marks.key(kOrg)));
}

// What a sale needs to be issued comes before the catalogue, which may take minutes.
TEST_F(SyncRunnerTest, TheRegistryListsTheEntitiesInPullOrder) {
  QStringList names;
  // Reads the fixture's real runner, because the one under test knows just brands and products.
  for (const auto& s : runner().syncables()) names.append(s->entity());
  EXPECT_EQ(names, (QStringList{"org_config", "sii_cert", "brands", "products", "services", "customers", "promotions",
                                "price_lists"}));
}

}  // namespace
}  // namespace morvia::test
