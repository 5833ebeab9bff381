#pragma once
// The local replica of the services sold at the point of sale, with the same word
// search as products.
#include "database/extensions/word_search.h"
#include "database/tables/schema.h"
#include "database/worker/sqlite_connection.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

namespace morvia::db {

class AppDatabase;

// A page of the services' word search, with the number of rows of the whole search.
struct ServicePage {
  QList<Service> rows;
  qint64 total = 0;
};

class ServicesDao {
 public:
  explicit ServicesDao(AppDatabase& db) : db_(db) {}

  [[nodiscard]] Future<QList<Service>> search(const QString& orgId, const QString& query);
  [[nodiscard]] Future<QList<Service>> listByOrg(const QString& orgId);
  [[nodiscard]] Future<std::optional<Service>> findById(const QString& id);
  [[nodiscard]] Future<QList<Service>> findByIds(const QStringList& ids);
  [[nodiscard]] Future<void> upsertAll(const QList<ServicesCompanion>& rows);
  [[nodiscard]] Future<void> deleteById(const QString& id);
  [[nodiscard]] Future<qint64> countByOrg(const QString& orgId);
  [[nodiscard]] Future<void> refreshSearchColumns();

  // At most `limit` rows (every one for a negative limit): a chooser that shows the first
  // matches reads those, not the whole table.
  static QList<Service> search(SqliteConnection& c, const QString& orgId, const QString& query,
                               LikeText text = LikeText::wildcards, int limit = -1);
  static QList<Service> listByOrg(SqliteConnection& c, const QString& orgId, int limit = -1);
  // At most `limit` rows of the search (as `search` orders them) from `offset` on, and
  // the count of the whole search: a list shows a page, never reads every service.
  static ServicePage searchPage(SqliteConnection& c, const QString& orgId, const QString& query, qint64 limit,
                                qint64 offset);
  static std::optional<Service> findById(SqliteConnection& c, const QString& id);
  static QList<Service> findByIds(SqliteConnection& c, const QStringList& ids);
  static void upsertAll(SqliteConnection& c, const QList<ServicesCompanion>& rows);
  static void deleteById(SqliteConnection& c, const QString& id);
  static qint64 countByOrg(SqliteConnection& c, const QString& orgId);
  static void refreshSearchColumns(SqliteConnection& c);

  // A copy with search_name (the folded name) and search_text (name and category path).
  static ServicesCompanion withSearch(const ServicesCompanion& row);

 private:
  AppDatabase& db_;
};

}  // namespace morvia::db
