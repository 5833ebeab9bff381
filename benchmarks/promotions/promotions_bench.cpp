// The promotion engine runs after every scan: a 50-line cart against 100 active
// promotions of every reward type, some conditional, some exclusive. And the read of the
// promotions in force that comes before it, from 500 stored promotions.
#include "database/daos/promotions_dao.h"
#include "database/schema_setup.h"
#include "database/worker/sqlite_connection.h"
#include "features/promotions/data/promotion_repository.h"
#include "features/promotions/domain/promotion_engine.h"

#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace morvia;

namespace {

// Derives each field from the index alone, so every run prices the same cart. Eight categories
// rotate over the lines, which is what lets the category targets built in promotions() match
// several lines each.
QList<PromoLine> cart(int count) {
  QList<PromoLine> lines;
  for (int i = 0; i < count; ++i) {
    PromoLine l;
    l.index = i;
    l.itemId = QStringLiteral("p-%1").arg(i);
    l.categoryId = QStringLiteral("c-%1").arg(i % 8);
    l.unitPriceCents = 50000 + (i * 7919) % 400000;
    l.quantity = 1 + i % 4;
    // Every tenth line is sold by weight. An index ending in 9 leaves 4 modulo 5, so each such
    // line weighs 0.25 * 5 = 1.25.
    if (i % 10 == 9) l.weightQty = 0.25 * (1 + i % 5);
    l.grossCents = l.weightQty ? static_cast<int64_t>(l.unitPriceCents * *l.weightQty) : l.unitPriceCents * l.quantity;
    lines.append(l);
  }
  return lines;
}

// Cycles through four reward types by index. The moduli for exclusivity, rules and categories
// differ from that cycle, so these traits fall on varying reward types.
QList<PromotionEntity> promotions(int count) {
  QList<PromotionEntity> out;
  for (int i = 0; i < count; ++i) {
    PromotionEntity p;
    p.id = QStringLiteral("promo-%1").arg(i);
    p.name = p.id;
    // Priorities are distinct, running from count down to 1, so no two promotions tie.
    p.priority = count - i;
    p.exclusive = i % 7 == 0;
    switch (i % 4) {
      case 0:
        p.reward.type = PromotionRewardType::percentage;
        p.reward.pct = 5 + i % 20;
        p.reward.maxDiscountCents = i % 8 == 0 ? 300000 : 0;
        break;
      case 1:
        p.reward.type = PromotionRewardType::fixedAmount;
        p.reward.amountCents = 10000 * (1 + i % 5);
        // The cast relies on the scope enum having enumerators for 0, 1 and 2; changing their
        // values changes what is measured.
        p.reward.per = static_cast<FixedAmountScope>(i % 3);
        break;
      case 2:
        p.reward.type = PromotionRewardType::freeItems;
        p.reward.buy = 3;
        p.reward.pay = 2;
        break;
      default:
        p.reward.type = PromotionRewardType::bundlePrice;
        p.reward.bundlePriceCents = 90000;
        break;
    }
    PromotionTarget first{PromotionMatchType::category, {}, 1, PromotionTargetMode::include,
                          {QStringLiteral("c-%1").arg(i % 8), QStringLiteral("c-%1").arg((i + 3) % 8)}, 1};
    p.targets.append(first);
    // A bundle needs a second group from another category: promotion 3 takes c-3 or c-6 in group 1
    // and c-4 in group 2.
    if (p.reward.type == PromotionRewardType::bundlePrice)
      p.targets.append({PromotionMatchType::category, {}, 2, PromotionTargetMode::include,
                        {QStringLiteral("c-%1").arg((i + 1) % 8)}, 2});
    // For the first 50 promotions the excluded product lies in the promotion's own first category
    // (p-3 is in c-3), so with 50 lines the exclusion hits a line the include matches.
    p.targets.append({PromotionMatchType::product, {}, 0, PromotionTargetMode::exclude,
                      {QStringLiteral("p-%1").arg(i % 50)}, 0});
    // The window contains the 12:30 used by BM_ApplyPromotions, so the rule is evaluated without
    // ruling the promotion out.
    if (i % 5 == 0) {
      PromotionRule r;
      r.type = PromotionRuleType::timeRange;
      r.timeFrom = QStringLiteral("08:00");
      r.timeTo = QStringLiteral("21:00");
      p.rules.append(r);
    }
    out.append(p);
  }
  return out;
}

// Cart, promotions and context are built before the loop, so only applyPromotions and the release
// of its result are timed. The inputs never change, so the count from the last round stands for
// all of them.
void BM_ApplyPromotions(benchmark::State& state) {
  const auto lines = cart(static_cast<int>(state.range(0)));
  const auto promos = promotions(static_cast<int>(state.range(1)));
  const PromoContext context{QDateTime(QDate(2026, 12, 15), QTime(12, 30)), std::nullopt, {}, std::nullopt};
  std::size_t applied = 0;
  for (auto _ : state) {
    const auto out = applyPromotions(context, lines, promos);
    applied = static_cast<std::size_t>(out.applied.size());
    benchmark::DoNotOptimize(out);
  }
  state.counters["applied"] = static_cast<double>(applied);
}
BENCHMARK(BM_ApplyPromotions)->Args({50, 100})->Args({10, 20})->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- The promotions in force, read from 500 stored promotions -----------------------

namespace {

using namespace morvia::db;

// The directory is declared before the connection, so the connection is destroyed first and the
// database file is removed afterwards.
void BM_ActiveFor500Stored(benchmark::State& state) {
  QTemporaryDir dir;
  SqliteConnection c(dir.filePath(QStringLiteral("promotions.sqlite")));
  prepareSchema(c);
  const QDateTime t(QDate(2026, 1, 1), QTime(8, 0));
  QList<PromotionsCompanion> promotions;
  for (int i = 0; i < 500; ++i) {
    const QString id = QStringLiteral("promo-%1").arg(i);
    // Every fifth promotion ends on 2026-06-30, before the 2026-12-15 asked for below, so 100 of
    // the 500 are out of date.
    promotions.append(PromotionsCompanion{.id = id, .orgId = QStringLiteral("o1"), .name = id,
                                          .rewardType = QStringLiteral("percentage"), .priority = i % 10,
                                          .validTo = i % 5 == 0 ? QStringLiteral("2026-06-30") : QString(),
                                          .createdAt = t, .updatedAt = t});
  }
  // One transaction spans the promotions and their children, sparing a commit for each of the 500
  // replaceChildren calls.
  c.exec(QStringLiteral("BEGIN IMMEDIATE"));
  PromotionsDao::upsertAll(c, promotions);
  for (int i = 0; i < 500; ++i) {
    const QString id = QStringLiteral("promo-%1").arg(i);
    PromotionsDao::replaceChildren(
        c, id,
        {{.id = id + QStringLiteral(":r"), .promotionId = id, .ruleType = QStringLiteral("time_range"),
          .timeFrom = QStringLiteral("08:00"), .timeTo = QStringLiteral("20:00")}},
        {{.id = id + QStringLiteral(":t1"), .promotionId = id, .groupNo = 1, .matchType = QStringLiteral("category"),
          .matchIds = QStringLiteral("c-1,c-2,c-3")},
         {.id = id + QStringLiteral(":t2"), .promotionId = id, .mode = QStringLiteral("exclude"),
          .matchType = QStringLiteral("product"), .matchIds = QStringLiteral("p-9")}});
  }
  c.exec(QStringLiteral("COMMIT"));
  std::size_t count = 0;
  for (auto _ : state) {
    const auto rows = PromotionsDao::activeFor(c, QStringLiteral("o1"), QStringLiteral("2026-12-15"));
    // Restarts each round, so the counter reports one read and not a sum over rounds. Turning rows
    // into entities is part of the timed work, and a row that promotionFromRow cannot convert is
    // not counted.
    count = 0;
    for (const auto& row : rows) count += promotionFromRow(row) ? 1 : 0;
  }
  state.counters["active"] = static_cast<double>(count);
}
BENCHMARK(BM_ActiveFor500Stored)->Unit(benchmark::kMillisecond);

}  // namespace
