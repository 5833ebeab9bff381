/*
 * Gives tests two ways into one SQLite file: an AppDatabase built for each test with a fake clock,
 * and RawFile, a direct sqlite3 connection that bypasses it. SQL errors in exec() and rows()
 * become test failures instead of exceptions, and the other queries of RawFile go through rows().
 * SetUp() redirects the support directory before it builds the database; TearDown() closes the
 * database and drains the log before it sets that directory again.
 */
#include "db_fixture.h"

namespace morvia::db::test {

RawFile::RawFile(const QString& path) {
  if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << path.toStdString();
}

// sqlite3_open normally leaves a handle even when it fails, so the handle is closed in both cases;
// closing null does nothing.
RawFile::~RawFile() { sqlite3_close(db_); }

void RawFile::exec(const QString& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << (error ? error : "?") << " in " << sql.toStdString();
    sqlite3_free(error);
  }
}

QStringList RawFile::rows(const QString& sql) {
  QStringList out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql.toStdString();
    return out;
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList cols;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      cols << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
    }
    out << cols.join(QLatin1Char('|'));
  }
  sqlite3_finalize(st);
  return out;
}

QString RawFile::one(const QString& sql) {
  // Only the first row counts, and a query without rows gives the same empty text as an empty
  // value.
  const QStringList r = rows(sql);
  return r.isEmpty() ? QString() : r.front();
}

QStringList RawFile::columnsOf(const QString& table) {
  QStringList names;
  // Sorted by name because an upgraded table may hold its columns in another order than a new one.
  for (const QString& row : rows(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY name").arg(table)))
    names << row;
  return names;
}

QStringList RawFile::indexNames() {
  return rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name"));
}

QStringList RawFile::tableNames() {
  // The product search index (a virtual table and its shadow tables) is not one of them.
  return rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                             "AND name NOT LIKE 'products_fts%' ORDER BY name"));
}

QStringList RawFile::schemaDump() {
  return rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
}

void DbTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  setSupportDirectoryForTesting(dir_.filePath(QStringLiteral("support")));
  clock_ = std::make_shared<FakeClock>(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
  db_ = std::make_unique<AppDatabase>(path(), clock_);
}

void DbTest::TearDown() {
  // db_ is still null when SetUp() stopped at its assertion, since TearDown() runs even then.
  if (db_) db_->close();
  db_.reset();
  AppLogger::drain();
  setSupportDirectoryForTesting(QString());
}

void DbTest::reopen() {
  db_->close();
  db_ = std::make_unique<AppDatabase>(path(), clock_);
}

QString DbTest::log() {
  AppLogger::drain();
  return get(AppLogger::readAll());
}

}  // namespace morvia::db::test
