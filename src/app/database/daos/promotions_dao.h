#pragma once
// The promotions in force for the cart, the promotions a sale received, and the
// entries of the store's active price list.
#include "database/tables/schema.h"
#include "database/worker/sqlite_connection.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <optional>

namespace morvia::db {

class AppDatabase;

// A promotion with its rules and targets.
struct PromotionRow {
  Promotion promotion;
  QList<PromotionRule> rules;
  QList<PromotionTarget> targets;
  friend bool operator==(const PromotionRow&, const PromotionRow&) = default;
};

class PromotionsDao {
 public:
  explicit PromotionsDao(AppDatabase& db) : db_(db) {}

  // Active promotions of the organisation valid on `day` ("yyyy-MM-dd", compared as
  // text; an empty bound is open), highest priority first, then oldest first.
  [[nodiscard]] Future<QList<PromotionRow>> activeFor(const QString& orgId, const QString& day);
  [[nodiscard]] Future<void> upsertAll(const QList<PromotionsCompanion>& rows);
  [[nodiscard]] Future<void> replaceChildren(const QString& promotionId, const QList<PromotionRulesCompanion>& rules,
                                const QList<PromotionTargetsCompanion>& targets);
  [[nodiscard]] Future<qint64> countByOrg(const QString& orgId);
  [[nodiscard]] Future<void> savePromotionsForSale(const QList<LocalSalePromotionsCompanion>& applied,
                                      const QList<LocalSalePromotionItemsCompanion>& lines);
  [[nodiscard]] Future<void> clearForSale(const QString& saleId);
  [[nodiscard]] Future<QList<LocalSalePromotion>> forSale(const QString& saleId);
  [[nodiscard]] Future<QList<LocalSalePromotionItem>> linesFor(const QStringList& salePromotionIds);

  static QList<PromotionRow> activeFor(SqliteConnection& c, const QString& orgId, const QString& day);
  static void upsertAll(SqliteConnection& c, const QList<PromotionsCompanion>& rows);
  static void replaceChildren(SqliteConnection& c, const QString& promotionId,
                              const QList<PromotionRulesCompanion>& rules,
                              const QList<PromotionTargetsCompanion>& targets);
  static qint64 countByOrg(SqliteConnection& c, const QString& orgId);
  static void savePromotionsForSale(SqliteConnection& c, const QList<LocalSalePromotionsCompanion>& applied,
                                    const QList<LocalSalePromotionItemsCompanion>& lines);
  static void clearForSale(SqliteConnection& c, const QString& saleId);
  static QList<LocalSalePromotion> forSale(SqliteConnection& c, const QString& saleId);
  static QList<LocalSalePromotionItem> linesFor(SqliteConnection& c, const QStringList& salePromotionIds);

 private:
  AppDatabase& db_;
};

// The net and gross price an active price-list entry gives an item.
struct ListPrice {
  qint64 netPriceCents = 0;
  qint64 unitPriceCents = 0;
  friend bool operator==(const ListPrice&, const ListPrice&) = default;
};

class PriceListDao {
 public:
  explicit PriceListDao(AppDatabase& db) : db_(db) {}

  // Item id to price, for the active entries of that kind ("product" or "service").
  [[nodiscard]] Future<QMap<QString, ListPrice>> activePrices(const QString& orgId, const QString& kind, const QStringList& itemIds);
  [[nodiscard]] Future<void> upsertAll(const QList<PriceListItemsCompanion>& rows);
  [[nodiscard]] Future<void> clear(const QString& orgId);
  // In one transaction: the organisation's entries removed, then these written.
  [[nodiscard]] Future<void> replaceAll(const QString& orgId, const QList<PriceListItemsCompanion>& rows);
  [[nodiscard]] Future<std::optional<QString>> currentListId(const QString& orgId);

  static QMap<QString, ListPrice> activePrices(SqliteConnection& c, const QString& orgId, const QString& kind,
                                               const QStringList& itemIds);
  static void upsertAll(SqliteConnection& c, const QList<PriceListItemsCompanion>& rows);
  static void clear(SqliteConnection& c, const QString& orgId);
  static void replaceAll(SqliteConnection& c, const QString& orgId, const QList<PriceListItemsCompanion>& rows);
  static std::optional<QString> currentListId(SqliteConnection& c, const QString& orgId);

 private:
  AppDatabase& db_;
};

}  // namespace morvia::db
