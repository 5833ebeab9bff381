/*
 * Opens a SQLite file in a temporary folder and runs the tests' SQL on it. Statements with
 * parameters are prepared, bound in order and stepped; `query` hands a live reader to a callback,
 * `rows` copies the rows out, and `count` and `insertColumns` build on `rows` and `run`. `exec`,
 * `run` and `insertColumns` report SQL failures as result codes, while a failed open or prepare
 * throws. The methods share one connection, so `lastError` describes the latest call on it.
 */
#include "schema_test_db.h"

#include <QtCore/QStringList>

#include <stdexcept>

namespace morvia::db::test {

namespace {
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  // When prepare fails the constructor throws and the destructor does not run; SQLite leaves
  // `stmt` null in that case, so no statement is left to finalize.
  Statement(sqlite3* db, const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(db) + " in " + utf8.toStdString());
  }
  ~Statement() { sqlite3_finalize(stmt); }
  // SQLite numbers parameters from 1, so `params[0]` goes to the first question mark.
  void bind(const std::vector<SqlValue>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) bindSqlValue(stmt, static_cast<int>(i + 1), params[i]);
  }
};
}  // namespace

TestDb::TestDb() {
  path_ = dir_.filePath(QStringLiteral("schema_test.sqlite"));
  if (sqlite3_open_v2(path_.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open test database");
  // A UNIQUE violation then comes back as 2067 instead of the general constraint code 19.
  sqlite3_extended_result_codes(db_, 1);
  // Durability is not under test; skipping the syncs keeps the suite fast.
  exec(QStringLiteral("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;"));
}

// The connection closes here, before the member `dir_` is destroyed and removes the folder with
// the file.
TestDb::~TestDb() { sqlite3_close_v2(db_); }

int TestDb::exec(const QString& sql) { return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }

int TestDb::run(const QString& sql, const std::vector<SqlValue>& params) {
  Statement s(db_, sql);
  s.bind(params);
  int rc;
  // Rows are stepped over and dropped, so a statement that returns some still runs to its end.
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db_);
}

void TestDb::query(const QString& sql, const std::function<void(const StatementRowReader&)>& onRow,
                   const std::vector<SqlValue>& params) {
  Statement s(db_, sql);
  s.bind(params);
  StatementRowReader reader(s.stmt);
  int rc;
  while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) onRow(reader);
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string("step failed: ") + sqlite3_errmsg(db_));
}

std::vector<MapRowReader> TestDb::rows(const QString& sql, const std::vector<SqlValue>& params) {
  std::vector<MapRowReader> out;
  Statement s(db_, sql);
  s.bind(params);
  while (sqlite3_step(s.stmt) == SQLITE_ROW) out.push_back(MapRowReader::fromStatement(s.stmt));
  return out;
}

qint64 TestDb::count(const QString& table) {
  return rows(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table)).at(0).value("n").integer();
}

int TestDb::insertColumns(const TableDescriptor& table, const ColumnMap& values) {
  QStringList names, marks;
  std::vector<SqlValue> params;
  for (const auto& entry : values) {
    names << QStringLiteral("\"%1\"").arg(QString::fromLatin1(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
    marks << QStringLiteral("?");
    params.push_back(entry.value);
  }
  // SQLite has no INSERT form with empty parentheses, so an empty map needs DEFAULT VALUES.
  const QString sql = names.isEmpty()
                          ? QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table.actualTableName())
                          : QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                .arg(table.actualTableName(), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
  return run(sql, params);
}

void TestDb::createSchema(const AppDatabaseBase& registry) {
  for (const TableDescriptor* t : registry.allSchemaEntities())
    if (exec(t->createTableStatement()) != SQLITE_OK) throw std::runtime_error(lastError().toStdString());
}

QString TestDb::lastError() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }

}  // namespace morvia::db::test
