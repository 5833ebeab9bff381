#pragma once
// The local replica of the product catalogue (products and pack components) and the
// word search over it.
#include "database/extensions/word_search.h"
#include "database/tables/schema.h"
#include "database/worker/sqlite_connection.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace morvia::db {

class AppDatabase;

// One root category of the catalogue with the number of active products under it.
struct RootCategory {
  qint64 count = 0;
  QString name;
  friend bool operator==(const RootCategory&, const RootCategory&) = default;
};

// A page of the word search with the number of rows of the whole search.
struct SearchPage {
  QList<Product> rows;
  qint64 total = 0;
  friend bool operator==(const SearchPage&, const SearchPage&) = default;
};

// The order of the last word search paged with it (ProductsDao::searchPage), kept so
// that a further page of the same search reads only its own rows instead of walking
// every match again. It holds while the catalogue is as it was when walked: nothing
// written on the connection and nothing committed by another connection since; another
// search, organisation or connection walks again. One search at a time; it may be
// shared between threads.
class SearchOrder {
 public:
  SearchOrder() = default;
  SearchOrder(const SearchOrder&) = delete;
  SearchOrder& operator=(const SearchOrder&) = delete;

 private:
  friend class ProductsDao;
  struct Key {
    qint64 rowid = 0;
    std::size_t nameAt = 0;  // into names_
    std::uint32_t nameBytes = 0;
    std::uint8_t holdsAll = 0;  // 2: the name holds every word, 1: it does not, 0: unknown (NULL)
    bool nameNull = false;
  };
  // What the kept order is of: the connection, its count of changed rows, the file's
  // version (commits of other connections) and the search.
  struct Version {
    const void* connection = nullptr;
    std::int64_t changes = 0;
    std::int64_t dataVersion = 0;
    QString orgId;
    QStringList patterns;
    friend bool operator==(const Version&, const Version&) = default;
  };
  void walk(SqliteConnection& c, const QString& orgId, const WordSearch& words);
  // Puts the first `end` keys in their order (the others stay after them, unordered).
  void orderUpTo(std::size_t end);

  std::mutex mutex_;
  bool walked_ = false;
  Version version_;
  std::vector<Key> keys_;    // every match
  std::string names_;        // their names, one after the other
  std::size_t ordered_ = 0;  // keys_[0, ordered_) are in order and come before every later key
};

// Each operation has an asynchronous face for callers and a static core that runs on
// the worker's connection (used inside other jobs and by the schema upgrade).
class ProductsDao {
 public:
  explicit ProductsDao(AppDatabase& db) : db_(db) {}

  // Active products of the organisation holding every word of the query; rows whose
  // name holds every word first, then by stored name (binary order). No words lists
  // the organisation's active products by name.
  [[nodiscard]] Future<QList<Product>> search(const QString& orgId, const QString& query);
  [[nodiscard]] Future<QList<Product>> searchPaged(const QString& orgId, const QString& query, qint64 limit, qint64 offset);
  [[nodiscard]] Future<qint64> searchCount(const QString& orgId, const QString& query);
  [[nodiscard]] Future<QList<Product>> listByOrg(const QString& orgId);
  [[nodiscard]] Future<QList<Product>> pinnedByOrg(const QString& orgId);
  [[nodiscard]] Future<std::optional<Product>> findById(const QString& id);
  [[nodiscard]] Future<QList<Product>> findByIds(const QStringList& ids);
  [[nodiscard]] Future<std::optional<Product>> findBySkuInOrg(const QString& orgId, const QString& sku);
  [[nodiscard]] Future<std::optional<Product>> findByBarcodeInOrg(const QString& orgId, const QString& barcode);
  [[nodiscard]] Future<std::optional<Product>> findByScalePluInOrg(const QString& orgId, const QString& scalePlu);
  // The active products whose category path's root is `root`, by name; the first `limit`
  // of them (all when negative).
  [[nodiscard]] Future<QList<Product>> byRootCategory(const QString& orgId, const QString& root, qint64 limit = -1);
  [[nodiscard]] Future<QList<RootCategory>> rootCategories(const QString& orgId);
  [[nodiscard]] Future<QList<ProductPackItem>> packItemsFor(const QString& packProductId);
  [[nodiscard]] Future<QList<ProductPackItem>> packItemsForAll(const QStringList& packProductIds);
  [[nodiscard]] Future<QList<Product>> packsContaining(const QString& componentProductId);
  [[nodiscard]] Future<void> replacePackItems(const QString& packProductId, const QList<ProductPackItemsCompanion>& items);
  [[nodiscard]] Future<void> upsertAll(const QList<ProductsCompanion>& rows);
  [[nodiscard]] Future<void> deleteById(const QString& id);
  [[nodiscard]] Future<qint64> countByOrg(const QString& orgId);
  [[nodiscard]] Future<QMap<QString, QString>> weighedStockUnits();
  [[nodiscard]] Future<void> refreshSearchColumns();

  // The first segment of a category path split on " / ", trimmed; none when empty.
  static std::optional<QString> rootOfPath(const std::optional<QString>& path);

  // ---- cores, on the worker's connection ----
  static QList<Product> search(SqliteConnection& c, const QString& orgId, const QString& query,
                               LikeText text = LikeText::wildcards);
  static QList<Product> searchPaged(SqliteConnection& c, const QString& orgId, const QString& query, qint64 limit,
                                    qint64 offset, LikeText text = LikeText::wildcards);
  static qint64 searchCount(SqliteConnection& c, const QString& orgId, const QString& query);
  // searchPaged and searchCount together, from one walk of the matching rows; `limit`
  // above 0. With `kept`, a page of the search `kept` last walked (the catalogue
  // unchanged) reads only its own rows.
  static SearchPage searchPage(SqliteConnection& c, const QString& orgId, const QString& query, qint64 limit,
                               qint64 offset, SearchOrder* kept = nullptr);
  static QList<Product> listByOrg(SqliteConnection& c, const QString& orgId);
  static QList<Product> pinnedByOrg(SqliteConnection& c, const QString& orgId);
  static std::optional<Product> findById(SqliteConnection& c, const QString& id);
  static QList<Product> findByIds(SqliteConnection& c, const QStringList& ids);
  static std::optional<Product> findBySkuInOrg(SqliteConnection& c, const QString& orgId, const QString& sku);
  static std::optional<Product> findByBarcodeInOrg(SqliteConnection& c, const QString& orgId, const QString& barcode);
  static std::optional<Product> findByScalePluInOrg(SqliteConnection& c, const QString& orgId,
                                                    const QString& scalePlu);
  static QList<Product> byRootCategory(SqliteConnection& c, const QString& orgId, const QString& root,
                                       qint64 limit = -1);
  static QList<RootCategory> rootCategories(SqliteConnection& c, const QString& orgId);
  static QList<ProductPackItem> packItemsFor(SqliteConnection& c, const QString& packProductId);
  static QList<ProductPackItem> packItemsForAll(SqliteConnection& c, const QStringList& packProductIds);
  static QList<Product> packsContaining(SqliteConnection& c, const QString& componentProductId);
  static void replacePackItems(SqliteConnection& c, const QString& packProductId,
                               const QList<ProductPackItemsCompanion>& items);
  static void upsertAll(SqliteConnection& c, const QList<ProductsCompanion>& rows);
  static void deleteById(SqliteConnection& c, const QString& id);
  static qint64 countByOrg(SqliteConnection& c, const QString& orgId);
  static QMap<QString, QString> weighedStockUnits(SqliteConnection& c);
  static void refreshSearchColumns(SqliteConnection& c);

  // A copy of the change set with its two search columns computed (the brand name
  // from `brandNames` by its brand id).
  static ProductsCompanion withSearch(const ProductsCompanion& row, const QMap<QString, QString>& brandNames);
  // Brand names by id, from the local brands of any organisation.
  static QMap<QString, QString> brandNames(SqliteConnection& c, const QSet<QString>& brandIds);

 private:
  AppDatabase& db_;
};

}  // namespace morvia::db
