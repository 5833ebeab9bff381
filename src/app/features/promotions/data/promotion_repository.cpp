/*
 * Maps stored promotion rows to domain entities and serves those in force for an organisation and
 * day, plus the names of the items that targets point to. The active promotions go through one
 * cached read whose key is organisation and day; its loader queries the rows, drops those that
 * cannot be mapped and wraps the rest in a shared prepared object. The plain list is derived from
 * that same result, so both forms agree. Item names bypass this cache and are read from the
 * database on each call.
 */
#include "features/promotions/data/promotion_repository.h"

#include "core/utils/comma_list.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/daos/promotions_dao.h"
#include "database/daos/services_dao.h"
#include "database/database_providers.h"
#include "database/worker/cached_read.h"

namespace morvia {

// The "per" code is checked for every reward type, so a percentage promotion with an unrecognised
// "per" is left out too, although its reward does not use that field.
std::optional<PromotionEntity> promotionFromRow(const db::PromotionRow& row) {
  const auto& p = row.promotion;
  const auto type = promotionRewardTypeFrom(p.rewardType);
  if (!type) return std::nullopt;
  const auto per = fixedAmountScopeFrom(p.rewardPer);
  if (!per) return std::nullopt;

  PromotionEntity e;
  for (const auto& r : row.rules) {
    const auto ruleType = promotionRuleTypeFrom(r.ruleType);
    if (!ruleType) return std::nullopt;
    PromotionRule rule;
    rule.type = *ruleType;
    rule.days = splitCsvInts(r.days);
    rule.timeFrom = r.timeFrom;
    rule.timeTo = r.timeTo;
    rule.minSubtotalCents = r.minSubtotalCents;
    rule.minQuantity = r.minQuantity;
    rule.tags = splitCsv(r.tags);
    rule.ids = splitCsv(r.ids);
    e.rules.append(std::move(rule));
  }
  for (const auto& t : row.targets) {
    const auto matchType = promotionMatchTypeFrom(t.matchType);
    if (!matchType) return std::nullopt;
    PromotionTarget target;
    target.matchType = *matchType;
    target.groupNo = t.groupNo;
    target.minQty = t.minQty;
    target.mode = promotionTargetModeFrom(t.mode);
    target.targetId = t.targetId.value_or(QString());
    target.matchIds = splitCsv(t.matchIds);
    e.targets.append(std::move(target));
  }
  e.reward.type = *type;
  e.reward.pct = p.rewardPct;
  e.reward.maxDiscountCents = p.rewardMaxDiscountCents;
  e.reward.amountCents = p.rewardAmountCents;
  e.reward.per = *per;
  e.reward.buy = p.rewardBuy;
  e.reward.pay = p.rewardPay;
  e.reward.bundlePriceCents = p.rewardBundlePriceCents;
  e.id = p.id;
  e.name = p.name;
  e.description = p.description.value_or(QString());
  e.priority = p.priority;
  e.exclusive = p.exclusive;
  return e;
}

// The executor is taken from database_ and not from the parameter, which has already been moved
// from. This relies on database_ being declared before active_ in the class.
PromotionRepository::PromotionRepository(std::shared_ptr<db::AppDatabase> database)
    : database_(std::move(database)),
      active_(std::make_unique<db::CachedRead<ActivePromotions>>(
          database_->executor(), db::TableSet{QStringLiteral("promotions"), QStringLiteral("promotion_rules"),
                                              QStringLiteral("promotion_targets")})) {}

// Defined here because the header only forward-declares CachedRead, and destroying the unique_ptr
// needs the complete type.
PromotionRepository::~PromotionRepository() = default;

Future<ActivePromotions> PromotionRepository::activePrepared(const QString& orgId, const QDateTime& now) {
  const QString day = now.date().toString(QStringLiteral("yyyy-MM-dd"));
  // The day is part of the key, so the first call after midnight asks for a new entry even when no
  // table changed. The time of day is not: time rules are left to the engine.
  return active_->get(orgId + QLatin1Char('\n') + day, [orgId, day](db::SqliteConnection& c) {
    const QList<db::PromotionRow> rows = db::PromotionsDao::activeFor(c, orgId, day);
    QList<PromotionEntity> promotions;
    promotions.reserve(rows.size());
    for (const auto& row : rows)
      if (auto e = promotionFromRow(row)) promotions.append(std::move(*e));
    return std::make_shared<const PreparedPromotions>(std::move(promotions));
  });
}

Future<QList<PromotionEntity>> PromotionRepository::activeFor(const QString& orgId, const QDateTime& now) {
  // The future is finished on this thread, where the continuation is attached.
  return activePrepared(orgId, now).then(QtFuture::Launch::Sync,
                                         [](const ActivePromotions& active) { return active->promotions(); });
}

Future<QMap<QString, QString>> PromotionRepository::itemNames(const QList<PromotionTarget>& targets) {
  QStringList productIds;
  QStringList serviceIds;
  for (const auto& t : targets) {
    if (t.targetId.isEmpty()) continue;
    if (t.matchType == PromotionMatchType::product) productIds.append(t.targetId);
    if (t.matchType == PromotionMatchType::service) serviceIds.append(t.targetId);
  }
  // The id lists are captured by value so that the read does not depend on this call's locals.
  // Products are fetched together and services one by one; category and "all" targets add no name.
  return database_->read([productIds, serviceIds](db::SqliteConnection& c) {
    QMap<QString, QString> names;
    if (!productIds.isEmpty())
      for (const auto& p : db::ProductsDao::findByIds(c, productIds)) names.insert(p.id, p.name);
    for (const auto& id : serviceIds)
      if (const auto s = db::ServicesDao::findById(c, id)) names.insert(s->id, s->name);
    return names;
  });
}

const Provider<PromotionRepository> promotionRepositoryProvider{
    [](Scope& scope) { return std::make_shared<PromotionRepository>(scope.read(db::appDatabaseProvider)); },
    "promotionRepositoryProvider"};

}  // namespace morvia
