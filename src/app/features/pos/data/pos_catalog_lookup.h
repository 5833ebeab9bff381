#pragma once
// The counter sells from the local catalogue: products and services found by barcode,
// SKU, scale PLU, words and root category, each priced by the terminal's price list in
// the same database job that found it. Codes and words reach SQL only as bound values,
// and "%" or "_" typed by the cashier match only themselves.
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "domain/catalog_entities.h"
#include "features/catalog/data/catalog_rows.h"
#include "features/pos/domain/pos_search_hit.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

class SessionNotifier;
namespace db {
class AppDatabase;
class SqliteConnection;
struct Product;
struct Service;
struct RootCategory;
}  // namespace db

// Every lookup is of the session's organisation ("" without a session, which matches
// nothing) and finds active products only. A failed price-list read leaves catalogue
// prices; any other database error fails the lookup.
class PosCatalogLocalDatasource {
 public:
  static constexpr int kQuickProducts = 12;
  // The most products a word search reads, as the pickers do: the first matches in the
  // search's order, whatever the size of the catalogue. A code (barcode, SKU, PLU) is
  // looked up exactly, never through this list.
  static constexpr int kMostHits = 100;

  PosCatalogLocalDatasource(std::shared_ptr<db::AppDatabase> database, std::shared_ptr<SessionNotifier> session);

  [[nodiscard]] Future<std::optional<ProductEntity>> findByBarcode(const QString& code);
  [[nodiscard]] Future<std::optional<ProductEntity>> findBySku(const QString& code);
  [[nodiscard]] Future<std::optional<ProductEntity>> findByScalePlu(const QString& plu);
  // The first kMostHits products holding every word of the query, those whose name holds
  // them all first, then by name; no words lists the first active products by name.
  [[nodiscard]] Future<QList<ProductEntity>> search(const QString& query);
  // The first kMostHits active products of a root category, by name: a category of any
  // size costs the grid a bounded page of tiles (the search reaches the others).
  [[nodiscard]] Future<QList<ProductEntity>> byCategory(const QString& rootName);
  [[nodiscard]] Future<QList<db::RootCategory>> categories();
  // The search window's local hits, found, priced, merged and ordered (mergeSearchHits)
  // in one worker job, so that a large catalogue costs the UI thread nothing: the
  // products when `withProducts`, the services when `withServices`, a list that cannot
  // be read failing the search. None when both lists are empty.
  [[nodiscard]] Future<std::optional<QList<PosSearchHit>>> searchHits(const QString& query, bool withProducts, bool withServices);
  // Hits the caller is done with, freed on the database worker.
  void release(QList<PosSearchHit> hits);
  // Every pinned product, then the store's best sellers that are not pinned (found and
  // active), up to 12 in all.
  [[nodiscard]] Future<QList<ProductEntity>> quickProducts(const QString& storeId);

  // The same lists followed: each result again whenever the products or the price list
  // change (and only when it differs). Of the organisation signed in when called; an
  // empty store gives an empty quick list.
  Stream<QList<ProductEntity>> watchQuickProducts(const QString& storeId);
  Stream<QList<db::RootCategory>> watchCategories();
  Stream<QList<ProductEntity>> watchByCategory(const QString& rootName);
  // The tables those lists read.
  static QSet<QString> catalogueTables();
  // One event now and one after each committed change of the products, the services or
  // the price list (the counter's search follows them).
  Stream<qint64> catalogueChanges();

  // ---- cores, on the worker's connection ----
  enum class Code { barcode, sku, scalePlu };
  static std::optional<ProductEntity> findByCode(db::SqliteConnection& c, const QString& orgId, Code kind,
                                                 const QString& code);
  static QList<ProductEntity> search(db::SqliteConnection& c, const QString& orgId, const QString& query);
  static QList<ProductEntity> byCategory(db::SqliteConnection& c, const QString& orgId, const QString& rootName);
  static QList<ProductEntity> quickProducts(db::SqliteConnection& c, const QString& orgId, const QString& storeId);
  static std::optional<QList<PosSearchHit>> searchHits(db::SqliteConnection& c, const QString& orgId,
                                                       const QString& query, bool withProducts, bool withServices);

 private:
  [[nodiscard]] Future<std::optional<ProductEntity>> find(Code kind, const QString& code);
  QString orgId() const;

  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<SessionNotifier> session_;
};

class PosServicesLocalDatasource {
 public:
  // The most services a word search reads (as the products' search).
  static constexpr int kMostHits = PosCatalogLocalDatasource::kMostHits;

  PosServicesLocalDatasource(std::shared_ptr<db::AppDatabase> database, std::shared_ptr<SessionNotifier> session);

  // The first kMostHits services holding every word of the query, those whose name holds
  // them all first, then by name; priced.
  [[nodiscard]] Future<QList<ServiceEntity>> search(const QString& query);

  static QList<ServiceEntity> search(db::SqliteConnection& c, const QString& orgId, const QString& query);

 private:
  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<SessionNotifier> session_;
};

extern const Provider<PosCatalogLocalDatasource> posCatalogLocalDatasourceProvider;
extern const Provider<PosServicesLocalDatasource> posServicesLocalDatasourceProvider;

}  // namespace morvia
