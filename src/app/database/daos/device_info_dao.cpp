/*
 * Stores the terminal's device record and the status entries, each in its own table. The static
 * functions run the SQL on a given connection; the members wrap them in a read, write or watch of
 * the database object. Writes and watches name the table concerned, which ties a status upsert to
 * the stream of watchAll.
 */
#include "database/daos/device_info_dao.h"

#include "database/app_database.h"
#include "database/extensions/table_refs.h"
#include "database/worker/typed_rows.h"

#include <sqlite3.h>

namespace morvia::db {

namespace {
// These sets must name the tables the wrapped SQL changes or reads.
const TableSet kDevice{QStringLiteral("device_info_local")};
const TableSet kStatus{QStringLiteral("app_status")};
}  // namespace

std::optional<DeviceInfoLocalData> DeviceInfoDao::get(SqliteConnection& c) {
  // Reads all rows rather than the first, so that a second row is noticed and not silently
  // ignored.
  const QList<DeviceInfoLocalData> rows =
      selectRows(c, tables::deviceInfoLocal(), QStringLiteral("SELECT * FROM device_info_local"));
  if (rows.size() > 1)
    throw DatabaseError(SQLITE_ERROR, QStringLiteral("device_info_local holds %1 rows, expected at most one")
                                          .arg(rows.size()));
  if (rows.isEmpty()) return std::nullopt;
  return rows.front();
}

void DeviceInfoDao::save(SqliteConnection& c, const DeviceInfoLocalCompanion& row) {
  // Deleting first keeps the table at one row even when the new record has a different key from
  // the old one.
  c.execute(QStringLiteral("DELETE FROM device_info_local"));
  insertRow(c, tables::deviceInfoLocal(), row);
}

qint64 DeviceInfoDao::clear(SqliteConnection& c) { return c.execute(QStringLiteral("DELETE FROM device_info_local")); }

Future<std::optional<DeviceInfoLocalData>> DeviceInfoDao::get() {
  return db_.read([](SqliteConnection& c) { return DeviceInfoDao::get(c); });
}

Future<void> DeviceInfoDao::save(const DeviceInfoLocalCompanion& row) {
  // The lambda captures the row by value because it can run after the caller's reference is gone.
  return db_.write(kDevice, [=](SqliteConnection& c) { DeviceInfoDao::save(c, row); });
}

Future<qint64> DeviceInfoDao::clear() {
  return db_.write(kDevice, [](SqliteConnection& c) { return DeviceInfoDao::clear(c); });
}

qint64 AppStatusDao::upsert(SqliteConnection& c, const QString& code, const QString& name, const QString& status) {
  upsertRow(c, tables::appStatus(), AppStatusCompanion{.code = code, .name = name, .status = status}, {"code"});
  // Looked up by code, so the number is right whether the row was inserted or updated.
  return selectInt(c, QStringLiteral("SELECT rowid FROM app_status WHERE code = ?"), code);
}

QList<AppStatusData> AppStatusDao::all(SqliteConnection& c) {
  // No ORDER BY: callers must not rely on the order of the entries.
  return selectRows(c, tables::appStatus(), QStringLiteral("SELECT * FROM app_status"));
}

Future<qint64> AppStatusDao::upsert(const QString& code, const QString& name, const QString& status) {
  return db_.write(kStatus, [=](SqliteConnection& c) { return AppStatusDao::upsert(c, code, name, status); });
}

Future<qint64> AppStatusDao::upsert(const app_status::Light& light, bool ok) {
  // Turns the flag into one of two status texts and passes on to the overload with three strings.
  return upsert(app_status::codeOf(light), app_status::nameOf(light), ok ? app_status::ok : app_status::error);
}

Stream<QList<AppStatusData>> AppStatusDao::watchAll() {
  return db_.watch<QList<AppStatusData>>(kStatus, [](SqliteConnection& c) { return AppStatusDao::all(c); });
}

}  // namespace morvia::db
