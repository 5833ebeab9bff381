#pragma once
// The terminal's enrolment record (at most one row) and the status lights of the
// synchronisations.
#include "core/providers/stream.h"
#include "database/daos/app_status_codes.h"
#include "database/tables/schema.h"
#include "database/worker/sqlite_connection.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

#include <optional>

namespace morvia::db {

class AppDatabase;

// Not one of the database object's getters: the device-information provider makes
// its own over the database object.
class DeviceInfoDao {
 public:
  explicit DeviceInfoDao(AppDatabase& db) : db_(db) {}

  // The one row, or none; fails when the table holds more than one.
  [[nodiscard]] Future<std::optional<DeviceInfoLocalData>> get();
  // In one transaction: every row deleted, then this one inserted.
  [[nodiscard]] Future<void> save(const DeviceInfoLocalCompanion& row);
  // Deletes every row; the number deleted.
  [[nodiscard]] Future<qint64> clear();

  static std::optional<DeviceInfoLocalData> get(SqliteConnection& c);
  static void save(SqliteConnection& c, const DeviceInfoLocalCompanion& row);
  static qint64 clear(SqliteConnection& c);

 private:
  AppDatabase& db_;
};

class AppStatusDao {
 public:
  explicit AppStatusDao(AppDatabase& db) : db_(db) {}

  // Inserts the status, or updates name and status of an existing code; the row number.
  [[nodiscard]] Future<qint64> upsert(const QString& code, const QString& name, const QString& status);
  // The same for one of the known lights (app_status_codes.h), with its own name.
  [[nodiscard]] Future<qint64> upsert(const app_status::Light& light, bool ok);
  Stream<QList<AppStatusData>> watchAll();

  static qint64 upsert(SqliteConnection& c, const QString& code, const QString& name, const QString& status);
  static QList<AppStatusData> all(SqliteConnection& c);

 private:
  AppDatabase& db_;
};

}  // namespace morvia::db
