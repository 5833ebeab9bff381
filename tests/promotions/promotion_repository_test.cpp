// Promotions read back from a real database file as the engine will see them.
#include "database/daos/products_dao.h"
#include "database/daos/promotions_dao.h"
#include "database/daos/services_dao.h"
#include "features/promotions/data/promotion_repository.h"
#include "database/dao/db_fixture.h"

namespace morvia {
namespace {

using namespace morvia::db;
using db::test::get;

// Each test writes rows through the DAOs and reads them back through the repository on the same
// AppDatabase, so the stored codes and the mapping are checked together.
class PromotionRepositoryTest : public db::test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The deleter does nothing because db_ keeps ownership; a plain shared_ptr would delete the
    // database a second time. The base SetUp has to run first, since the pointer is taken from db_
    // here.
    database_ = std::shared_ptr<AppDatabase>(db_.get(), [](AppDatabase*) {});
    repository_ = std::make_unique<PromotionRepository>(database_);
  }
  // Writes one promotion of org o1 whose name equals its id. The id tells a test which row came
  // back and the priority decides its place in the list; per and validTo are passed where a test
  // is about them.
  void addPromotion(const char* id, const char* reward, qint64 priority, const char* per = "sale",
                    const char* validTo = "") {
    const QDateTime t(QDate(2025, 1, 1), QTime(8, 0));
    get(db().promotionsDao().upsertAll({PromotionsCompanion{.id = id, .orgId = "o1", .name = id, .rewardType = reward,
                                                            .rewardPer = per, .priority = priority,
                                                            .validTo = validTo, .createdAt = t, .updatedAt = t}}));
  }
  // Keeps the order the repository returns, so comparing with a list also checks the sort by
  // priority.
  QStringList activeIds(const QDateTime& now) {
    QStringList ids;
    for (const auto& p : get(repository_->activeFor("o1", now))) ids << p.id;
    return ids;
  }
  std::shared_ptr<AppDatabase> database_;
  std::unique_ptr<PromotionRepository> repository_;
};

// One bad code in the reward, a rule or a target is enough to lose the promotion, instead of
// applying it with that part left out. Six rows go in with priorities 9 down to 4, and the first
// and the last come out.
TEST_F(PromotionRepositoryTest, AnUnreadableCodeDropsTheWholePromotion) {
  addPromotion("ok", "percentage", 9);
  addPromotion("bad-reward", "two_for_one", 8);
  addPromotion("bad-per", "fixed_amount", 7, "week");
  addPromotion("bad-rule", "percentage", 6);
  addPromotion("bad-match", "percentage", 5);
  // An empty scope does not count as unreadable: it is read as sale, while "week" above drops its
  // promotion.
  addPromotion("empty-per", "fixed_amount", 4, "");
  // One rule has its code in lower case and the other in capitals; a single rule that can't be
  // read is enough to drop its parent.
  auto& dao = db().promotionsDao();
  get(dao.replaceChildren("bad-rule", {{.id = "r1", .promotionId = "bad-rule", .ruleType = "store"},
                                       {.id = "r2", .promotionId = "bad-rule", .ruleType = "STORE"}},
                          {}));
  get(dao.replaceChildren("bad-match", {}, {{.id = "t1", .promotionId = "bad-match", .matchType = "brand"}}));

  const auto active = get(repository_->activeFor("o1", QDateTime(QDate(2025, 6, 1), QTime(10, 0))));
  // A wrong size has to stop the test here, because the next lines index the list.
  ASSERT_EQ(active.size(), 2);
  EXPECT_EQ(active[0].id, "ok");
  EXPECT_EQ(active[1].id, "empty-per");
  EXPECT_EQ(active[1].reward.per, FixedAmountScope::sale);
}

TEST_F(PromotionRepositoryTest, MapsRulesAndTargetsFromTheirColumns) {
  addPromotion("p", "free_items", 1);
  get(db().promotionsDao().replaceChildren(
      "p",
      {{.id = "r1", .promotionId = "p", .ruleType = "day_of_week", .days = "1, 3,,x,5"},
       {.id = "r2", .promotionId = "p", .ruleType = "customer_tag", .tags = " vip ,, mayorista"}},
      {{.id = "t1", .promotionId = "p", .groupNo = 2, .mode = "EXCLUDE", .matchType = "product", .minQty = 1.5,
        .matchIds = "a,b"},
       {.id = "t2", .promotionId = "p", .mode = "exclude", .matchType = "category", .targetId = "cat"}}));
  const auto active = get(repository_->activeFor("o1", QDateTime(QDate(2025, 6, 1), QTime(10, 0))));
  ASSERT_EQ(active.size(), 1);
  const auto& p = active[0];
  EXPECT_EQ(p.reward.type, PromotionRewardType::freeItems);
  // addPromotion does not set a description, and the unset column reads as an empty text.
  EXPECT_EQ(p.description, QString());
  ASSERT_EQ(p.rules.size(), 2);
  // The order of the rules is not part of what is checked, so each is picked by its type; with
  // exactly two rules, the one left over must be the tag rule.
  const auto& dayRule = p.rules[0].type == PromotionRuleType::dayOfWeek ? p.rules[0] : p.rules[1];
  const auto& tagRule = p.rules[0].type == PromotionRuleType::dayOfWeek ? p.rules[1] : p.rules[0];
  // From "1, 3,,x,5" the space is trimmed and the empty item and the x are skipped, which leaves
  // 1, 3 and 5.
  EXPECT_EQ(dayRule.days, (QList<int>{1, 3, 5}));
  EXPECT_EQ(tagRule.tags, (QStringList{"vip", "mayorista"}));
  ASSERT_EQ(p.targets.size(), 2);
  const auto& product = p.targets[0].matchType == PromotionMatchType::product ? p.targets[0] : p.targets[1];
  const auto& category = p.targets[0].matchType == PromotionMatchType::product ? p.targets[1] : p.targets[0];
  EXPECT_EQ(product.mode, PromotionTargetMode::include) << "only the exact lower-case code excludes";
  EXPECT_EQ(product.groupNo, 2);
  EXPECT_EQ(product.minQty, 1.5);
  EXPECT_EQ(product.matchIds, (QStringList{"a", "b"}));
  EXPECT_EQ(product.targetId, QString());
  EXPECT_EQ(category.mode, PromotionTargetMode::exclude);
  EXPECT_EQ(category.targetId, "cat");
}

TEST_F(PromotionRepositoryTest, ValidOnTheLocalDateOfNow) {
  // The last day is stored without a time and counts to its end: 23:59 on June 1 is still in,
  // 00:00 on June 2 is out.
  addPromotion("until-june-1", "percentage", 1, "sale", "2025-06-01");
  EXPECT_EQ(activeIds(QDateTime(QDate(2025, 6, 1), QTime(23, 59))), QStringList{"until-june-1"});
  EXPECT_TRUE(activeIds(QDateTime(QDate(2025, 6, 2), QTime(0, 0))).isEmpty());
}

// The promotions in force are read, mapped and prepared once, and kept until a write
// touches the promotion tables: a scan in between gets them without a database job.
TEST_F(PromotionRepositoryTest, ActivePromotionsAreKeptUntilThePromotionTablesChange) {
  const QDateTime now(QDate(2025, 6, 1), QTime(10, 0));
  addPromotion("a", "percentage", 2);
  const ActivePromotions first = get(repository_->activePrepared("o1", now));
  ASSERT_EQ(first->promotions().size(), 1);
  // Not passed through get: the future must already be finished when it is handed over.
  auto again = repository_->activePrepared("o1", now);
  EXPECT_TRUE(again.isFinished()) << "kept: no database job";
  // Compares the pointers, so an equal list built anew would fail.
  EXPECT_EQ(again.result().get(), first.get());

  get(db().productsDao().upsertAll({ProductsCompanion{
      .id = "x", .orgId = "o1", .sku = "X", .name = "X", .unitPriceCents = 100, .createdAt = now, .updatedAt = now}}));
  // Lets a pending change notice from the products write be handled first, so the next check can't
  // pass just because the notice had not arrived yet.
  morvia::test::flushEvents();
  EXPECT_EQ(get(repository_->activePrepared("o1", now)).get(), first.get()) << "another table changed";

  // Priority 1 puts b after a, and its last day, June 1, makes the two days asked for below give
  // different lists.
  addPromotion("b", "percentage", 1, "sale", "2025-06-01");
  get(db().promotionsDao().replaceChildren("a", {}, {{.id = "t", .promotionId = "a", .matchType = "all"}}));
  const ActivePromotions changed = get(repository_->activePrepared("o1", now));
  ASSERT_EQ(changed->promotions().size(), 2);
  EXPECT_EQ(changed->promotions()[0].targets.size(), 1) << "rules and targets are read again too";
  EXPECT_EQ(activeIds(now), (QStringList{"a", "b"}));
  EXPECT_EQ(activeIds(now.addDays(1)), QStringList{"a"}) << "another day is read for that day";
  // Asking about June 2 must not leave that day's shorter list in place for June 1.
  EXPECT_EQ(activeIds(now), (QStringList{"a", "b"}));
}

TEST_F(PromotionRepositoryTest, ItemNamesOfProductAndServiceTargets) {
  const QDateTime t(QDate(2025, 1, 1), QTime(8, 0));
  get(db().productsDao().upsertAll({ProductsCompanion{.id = "p1", .orgId = "o1", .sku = "S1", .name = "Café",
                                                      .unitPriceCents = 1000, .createdAt = t, .updatedAt = t}}));
  get(db().servicesDao().upsertAll({ServicesCompanion{.id = "s1", .orgId = "o1", .name = "Lavado", .unitPriceCents = 5000,
                                                      .createdAt = t, .updatedAt = t}}));
  // Two of the five targets can give a name. The unknown id and the empty id find no row, and the
  // category target is passed over although its id is that of a product.
  QList<morvia::PromotionTarget> targets{
      {PromotionMatchType::product, "p1", 0, PromotionTargetMode::include, {}, 0},
      {PromotionMatchType::product, "missing", 0, PromotionTargetMode::include, {}, 0},
      {PromotionMatchType::service, "s1", 0, PromotionTargetMode::include, {}, 0},
      {PromotionMatchType::category, "p1", 0, PromotionTargetMode::include, {}, 0},
      {PromotionMatchType::product, "", 0, PromotionTargetMode::include, {}, 0},
  };
  const auto names = get(repository_->itemNames(targets));
  EXPECT_EQ(names, (QMap<QString, QString>{{"p1", "Café"}, {"s1", "Lavado"}}));
  // Neither target gives a name, and the answer is an empty map rather than a failure.
  EXPECT_TRUE(get(repository_->itemNames({targets[1], targets[3]})).isEmpty());
}

}  // namespace
}  // namespace morvia
