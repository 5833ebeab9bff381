#pragma once
// The organisation's brands with their folded names.
#include "database/tables/schema.h"
#include "database/worker/sqlite_connection.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>

namespace morvia::db {

class AppDatabase;

class BrandsDao {
 public:
  explicit BrandsDao(AppDatabase& db) : db_(db) {}

  // Active brands of the organisation whose folded name holds every word, by folded name.
  [[nodiscard]] Future<QList<Brand>> search(const QString& orgId, const QString& query);
  // Whether an active brand of the organisation has this name, ignoring case, accents
  // and surrounding blanks of the typed name.
  [[nodiscard]] Future<bool> existsActiveByName(const QString& orgId, const QString& name);
  [[nodiscard]] Future<QMap<QString, QString>> namesByIds(const QSet<QString>& ids);
  // Every change set must carry the name (its folded form is stored with it); one
  // without a name fails the call before anything is written.
  [[nodiscard]] Future<void> upsertAll(const QList<BrandsCompanion>& rows);
  [[nodiscard]] Future<qint64> countByOrg(const QString& orgId);

  static QList<Brand> search(SqliteConnection& c, const QString& orgId, const QString& query);
  static bool existsActiveByName(SqliteConnection& c, const QString& orgId, const QString& name);
  static QMap<QString, QString> namesByIds(SqliteConnection& c, const QSet<QString>& ids);
  static void upsertAll(SqliteConnection& c, const QList<BrandsCompanion>& rows);
  static qint64 countByOrg(SqliteConnection& c, const QString& orgId);

 private:
  AppDatabase& db_;
};

}  // namespace morvia::db
