/*
 * Keeps promotions, the promotions applied to local sales and price-list prices in the local
 * SQLite tables. The SQL sits in static cores that take a connection; the asynchronous faces of
 * the same names wrap a core in a job for db_.read or db_.write, and some answer empty input at
 * once without a job. Child rows are tied to their parents by id alone, so reads gather the parent
 * ids first and clearing a sale finds its lines through the applied promotions. A price list is
 * replaced per organisation, and price lookups then read only its active rows.
 */
#include "database/daos/promotions_dao.h"

#include "core/providers/on_ui.h"
#include "database/app_database.h"
#include "database/extensions/table_refs.h"
#include "database/worker/typed_rows.h"

#include <QtCore/QHash>

namespace morvia::db {

namespace {

// The tables each write job names to db_.write. A set has to cover what its core changes, so a
// core that starts writing another table needs that table added here.
const TableSet kPromotions{QStringLiteral("promotions")};
const TableSet kChildren{QStringLiteral("promotion_rules"), QStringLiteral("promotion_targets")};
const TableSet kSalePromotions{QStringLiteral("local_sale_promotions"), QStringLiteral("local_sale_promotion_items")};
const TableSet kPriceList{QStringLiteral("price_list_items")};

}  // namespace

// ---------------------------------------------------------------- PromotionsDao cores

QList<PromotionRow> PromotionsDao::activeFor(SqliteConnection& c, const QString& orgId, const QString& day) {
  // An empty bound leaves that side open, and both ends are inclusive: with valid_from
  // '2024-05-01' and valid_to '', the promotion matches from 1 May onwards, that day included. The
  // bounds are compared with `day` as they stand, so it must be written in the stored format.
  // Higher priority comes first, and the older promotion wins a tie.
  const QList<Promotion> promotions =
      selectRows(c, tables::promotions(),
                 QStringLiteral("SELECT * FROM promotions WHERE org_id = ? AND active = 1 "
                                "AND (valid_from = '' OR valid_from <= ?) AND (valid_to = '' OR valid_to >= ?) "
                                "ORDER BY priority DESC, created_at ASC"),
                 orgId, day, day);
  if (promotions.isEmpty()) return {};
  QStringList ids;
  for (const Promotion& p : promotions) ids << p.id;
  // One query fetches the rules of all the promotions found, and the hash hands them out by
  // promotion id; targets go the same way. This costs three queries however many promotions are
  // active.
  QHash<QString, QList<PromotionRule>> rules;
  for (const PromotionRule& r :
       selectRowsIn(c, tables::promotionRules(),
                    QStringLiteral("SELECT * FROM promotion_rules WHERE promotion_id") + QLatin1String(inIdList), ids))
    rules[r.promotionId].push_back(r);
  QHash<QString, QList<PromotionTarget>> targets;
  for (const PromotionTarget& t :
       selectRowsIn(c, tables::promotionTargets(),
                    QStringLiteral("SELECT * FROM promotion_targets WHERE promotion_id") + QLatin1String(inIdList), ids))
    targets[t.promotionId].push_back(t);
  QList<PromotionRow> out;
  out.reserve(promotions.size());
  // Walking `promotions` rather than the hashes keeps the priority order of the query. value()
  // gives an empty list for a promotion without rules or targets, so it is still returned.
  for (const Promotion& p : promotions) out.push_back({p, rules.value(p.id), targets.value(p.id)});
  return out;
}

void PromotionsDao::upsertAll(SqliteConnection& c, const QList<PromotionsCompanion>& rows) {
  // The id decides between insert and update, so sending the same promotion again does not add a
  // second row.
  for (const auto& r : rows) upsertRow(c, tables::promotions(), r, {"id"});
}

void PromotionsDao::replaceChildren(SqliteConnection& c, const QString& promotionId,
                                    const QList<PromotionRulesCompanion>& rules,
                                    const QList<PromotionTargetsCompanion>& targets) {
  // The old children go before the new are inserted, or both sets would remain. Empty lists
  // therefore just strip the promotion of its rules and targets. The new rows carry their own
  // promotion id, which is not checked against `promotionId`.
  c.execute(QStringLiteral("DELETE FROM promotion_rules WHERE promotion_id = ?"), promotionId);
  c.execute(QStringLiteral("DELETE FROM promotion_targets WHERE promotion_id = ?"), promotionId);
  for (const auto& r : rules) insertRow(c, tables::promotionRules(), r);
  for (const auto& t : targets) insertRow(c, tables::promotionTargets(), t);
}

qint64 PromotionsDao::countByOrg(SqliteConnection& c, const QString& orgId) {
  // Counts inactive and expired promotions too, unlike activeFor.
  return selectInt(c, QStringLiteral("SELECT COUNT(id) FROM promotions WHERE org_id = ?"), orgId);
}

void PromotionsDao::savePromotionsForSale(SqliteConnection& c, const QList<LocalSalePromotionsCompanion>& applied,
                                          const QList<LocalSalePromotionItemsCompanion>& lines) {
  // Lines belong to an applied promotion, so without any applied the lines are ignored as well.
  if (applied.isEmpty()) return;
  for (const auto& a : applied) insertRow(c, tables::localSalePromotions(), a);
  for (const auto& l : lines) insertRow(c, tables::localSalePromotionItems(), l);
}

void PromotionsDao::clearForSale(SqliteConnection& c, const QString& saleId) {
  QStringList ids;
  // The lines hold no sale id that is used here; they are reached through the ids of the sale's
  // applied promotions. Those ids must be read, and the lines deleted, before the parent rows go,
  // since afterwards nothing would lead to the lines.
  for (const LocalSalePromotion& p : forSale(c, saleId)) ids << p.id;
  if (ids.isEmpty()) return;
  Statement st = c.prepare(QStringLiteral("DELETE FROM local_sale_promotion_items WHERE sale_promotion_id") + QLatin1String(inIdList));
  // The whole id list is bound as one JSON parameter, so the statement text stays the same for any
  // number of ids.
  st.bind(1, jsonList(ids));
  st.run();
  c.execute(QStringLiteral("DELETE FROM local_sale_promotions WHERE sale_id = ?"), saleId);
}

QList<LocalSalePromotion> PromotionsDao::forSale(SqliteConnection& c, const QString& saleId) {
  return selectRows(c, tables::localSalePromotions(),
                    QStringLiteral("SELECT * FROM local_sale_promotions WHERE sale_id = ? ORDER BY applied_at ASC"),
                    saleId);
}

QList<LocalSalePromotionItem> PromotionsDao::linesFor(SqliteConnection& c, const QStringList& salePromotionIds) {
  if (salePromotionIds.isEmpty()) return {};
  return selectRowsIn(c, tables::localSalePromotionItems(),
                      QStringLiteral("SELECT * FROM local_sale_promotion_items WHERE sale_promotion_id") + QLatin1String(inIdList),
                      salePromotionIds);
}

// ---------------------------------------------------------------- PromotionsDao faces

Future<QList<PromotionRow>> PromotionsDao::activeFor(const QString& orgId, const QString& day) {
  // The lambda copies its arguments, so the job does not depend on the caller's strings still
  // existing when it runs.
  return db_.read([=](SqliteConnection& c) { return PromotionsDao::activeFor(c, orgId, day); });
}

Future<void> PromotionsDao::upsertAll(const QList<PromotionsCompanion>& rows) {
  if (rows.isEmpty()) return readyFuture();
  return db_.write(kPromotions, [=](SqliteConnection& c) { PromotionsDao::upsertAll(c, rows); });
}

Future<void> PromotionsDao::replaceChildren(const QString& promotionId, const QList<PromotionRulesCompanion>& rules,
                                             const QList<PromotionTargetsCompanion>& targets) {
  // No shortcut for empty lists, unlike upsertAll: they still have to delete the old children.
  return db_.write(kChildren,
                   [=](SqliteConnection& c) { PromotionsDao::replaceChildren(c, promotionId, rules, targets); });
}

Future<qint64> PromotionsDao::countByOrg(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return PromotionsDao::countByOrg(c, orgId); });
}

Future<void> PromotionsDao::savePromotionsForSale(const QList<LocalSalePromotionsCompanion>& applied,
                                                   const QList<LocalSalePromotionItemsCompanion>& lines) {
  if (applied.isEmpty()) return readyFuture();
  return db_.write(kSalePromotions,
                   [=](SqliteConnection& c) { PromotionsDao::savePromotionsForSale(c, applied, lines); });
}

Future<void> PromotionsDao::clearForSale(const QString& saleId) {
  return db_.write(kSalePromotions, [=](SqliteConnection& c) { PromotionsDao::clearForSale(c, saleId); });
}

Future<QList<LocalSalePromotion>> PromotionsDao::forSale(const QString& saleId) {
  return db_.read([=](SqliteConnection& c) { return PromotionsDao::forSale(c, saleId); });
}

Future<QList<LocalSalePromotionItem>> PromotionsDao::linesFor(const QStringList& salePromotionIds) {
  if (salePromotionIds.isEmpty()) return readyFuture(QList<LocalSalePromotionItem>{});
  return db_.read([=](SqliteConnection& c) { return PromotionsDao::linesFor(c, salePromotionIds); });
}

// ---------------------------------------------------------------- PriceListDao

QMap<QString, ListPrice> PriceListDao::activePrices(SqliteConnection& c, const QString& orgId, const QString& kind,
                                                    const QStringList& itemIds) {
  // Repeated here although the face does it too, because other jobs can call this core directly.
  // An id without an active price is simply absent from the result: for ids a, b, a with only b
  // priced, the map holds just b.
  QStringList ids = itemIds;
  ids.removeDuplicates();
  QMap<QString, ListPrice> out;
  if (ids.isEmpty()) return out;
  // Many shops keep no list for this kind: one probe of the key then spares looking up
  // each of thousands of ids (a large search's hits).
  if (!selectInt(c,
                 QStringLiteral("SELECT EXISTS (SELECT 1 FROM price_list_items WHERE org_id = ? AND kind = ? "
                                "AND active = 1)"),
                 orgId, kind))
    return out;
  Statement st = c.prepare(
      QStringLiteral("SELECT item_id, net_price_cents, unit_price_cents FROM price_list_items "
                     "WHERE org_id = ? AND kind = ? AND active = 1 AND item_id") + QLatin1String(inIdList));
  st.bindAll(orgId, kind);
  // The organisation and kind take parameters 1 and 2, so the id list is the third.
  st.bind(3, jsonList(ids));
  while (st.step()) out.insert(st.text(0), ListPrice{st.int64(1), st.int64(2)});
  return out;
}

void PriceListDao::upsertAll(SqliteConnection& c, const QList<PriceListItemsCompanion>& rows) {
  // A price is identified by organisation, kind and item together, so the same item id may have
  // separate prices under two kinds.
  for (const auto& r : rows) upsertRow(c, tables::priceListItems(), r, {"org_id", "kind", "item_id"});
}

void PriceListDao::clear(SqliteConnection& c, const QString& orgId) {
  c.execute(QStringLiteral("DELETE FROM price_list_items WHERE org_id = ?"), orgId);
}

void PriceListDao::replaceAll(SqliteConnection& c, const QString& orgId, const QList<PriceListItemsCompanion>& rows) {
  // Clears every kind of the organisation, not only those present in `rows`, so `rows` must be the
  // complete list. Clearing first also drops items that the new list no longer contains; empty
  // `rows` leave the organisation without prices.
  clear(c, orgId);
  upsertAll(c, rows);
}

std::optional<QString> PriceListDao::currentListId(SqliteConnection& c, const QString& orgId) {
  // Takes the list id from a single row in no set order, which relies on all rows of an
  // organisation coming from the same list. Inactive rows count as well; nullopt means the
  // organisation has no rows at all.
  Statement st = c.prepare(QStringLiteral("SELECT price_list_id FROM price_list_items WHERE org_id = ? LIMIT 1"));
  st.bind(1, orgId);
  if (!st.step()) return std::nullopt;
  return st.text(0);
}

Future<QMap<QString, ListPrice>> PriceListDao::activePrices(const QString& orgId, const QString& kind,
                                                             const QStringList& itemIds) {
  QStringList ids = itemIds;
  ids.removeDuplicates();
  if (ids.isEmpty()) return readyFuture(QMap<QString, ListPrice>{});
  return db_.read([=](SqliteConnection& c) { return PriceListDao::activePrices(c, orgId, kind, ids); });
}

Future<void> PriceListDao::upsertAll(const QList<PriceListItemsCompanion>& rows) {
  if (rows.isEmpty()) return readyFuture();
  return db_.write(kPriceList, [=](SqliteConnection& c) { PriceListDao::upsertAll(c, rows); });
}

Future<void> PriceListDao::clear(const QString& orgId) {
  return db_.write(kPriceList, [=](SqliteConnection& c) { PriceListDao::clear(c, orgId); });
}

Future<void> PriceListDao::replaceAll(const QString& orgId, const QList<PriceListItemsCompanion>& rows) {
  // Clearing and refilling share one job, and empty `rows` are passed on because they still clear
  // the list.
  return db_.write(kPriceList, [=](SqliteConnection& c) { PriceListDao::replaceAll(c, orgId, rows); });
}

Future<std::optional<QString>> PriceListDao::currentListId(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return PriceListDao::currentListId(c, orgId); });
}

}  // namespace morvia::db
