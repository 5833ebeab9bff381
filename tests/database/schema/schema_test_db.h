#pragma once
// A real SQLite file in a temporary folder, with the few statements the schema tests
// need: run SQL, insert a column map with bound parameters, read rows back by name.
#include "database/tables/app_database_base.h"
#include "database/tables/schema.h"

#include <QtCore/QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace morvia::db::test {

class TestDb {
 public:
  TestDb();
  ~TestDb();
  TestDb(const TestDb&) = delete;
  TestDb& operator=(const TestDb&) = delete;

  sqlite3* handle() const { return db_; }
  QString path() const { return path_; }

  // Runs one or more statements; returns the SQLite result code (extended).
  int exec(const QString& sql);
  // Runs a statement with bound parameters; returns the final step's extended code.
  int run(const QString& sql, const std::vector<SqlValue>& params = {});
  // Calls `onRow` with a reader for every result row.
  void query(const QString& sql, const std::function<void(const StatementRowReader&)>& onRow,
             const std::vector<SqlValue>& params = {});
  // Every row copied by name.
  std::vector<MapRowReader> rows(const QString& sql, const std::vector<SqlValue>& params = {});
  qint64 count(const QString& table);

  // INSERT INTO "table" (<present columns>) VALUES (?, ...): what a writer does after
  // the integrity check. Returns the extended result code.
  int insertColumns(const TableDescriptor& table, const ColumnMap& values);

  // Validates as an insert (throws InvalidDataException) and then inserts.
  template <class Table, class Data>
  int insert(const Table& table, const Data& data) {
    table.validateIntegrity(data, /*isInserting=*/true).throwIfInvalid();
    return insertColumns(table, data.toColumns());
  }

  // Creates the 26 tables in creation order.
  void createSchema(const AppDatabaseBase& registry);

  QString lastError() const;

 private:
  QTemporaryDir dir_;
  QString path_;
  sqlite3* db_ = nullptr;
};

}  // namespace morvia::db::test
