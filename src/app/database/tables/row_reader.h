#pragma once
#include "core/providers/failure.h"
#include "database/tables/sql_value.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace morvia::db {

// One result row, read by column name. Rows are always read by name, never by
// position: files upgraded by migrations have their added columns at the end, so
// "SELECT *" gives different positions on different files.
class RowReader {
 public:
  virtual ~RowReader() = default;
  // The value under `name`; NULL when the row has no such column.
  virtual SqlValue value(std::string_view name) const = 0;
  virtual bool contains(std::string_view name) const = 0;
};

// Reads the current row of a prepared statement. Build it once after preparing (it
// reads the result column names then) and call the table's map after every
// sqlite3_step that returned SQLITE_ROW. It does not own the statement.
//
//   StatementRowReader row(stmt);
//   while (sqlite3_step(stmt) == SQLITE_ROW) out.push_back(db.products().map(row));
class StatementRowReader final : public RowReader {
 public:
  explicit StatementRowReader(sqlite3_stmt* stmt);
  SqlValue value(std::string_view name) const override;
  bool contains(std::string_view name) const override { return indexOf(name) >= 0; }
  // The result column's position (the first of that name), or -1.
  int indexOf(std::string_view name) const;

 private:
  sqlite3_stmt* stmt_;
  std::vector<std::string> names_;
  std::vector<bool> first_;  // whether no earlier column has the same name
  // Where the next name is looked for first: a table maps its columns in the order
  // "SELECT *" gives them, so it is nearly always the column after the last one found.
  mutable std::size_t next_ = 0;
};

// A row held as names and values: rows shipped between threads, rows built in tests,
// rows read once and mapped later.
class MapRowReader final : public RowReader {
 public:
  MapRowReader() = default;
  MapRowReader(std::initializer_list<std::pair<std::string, SqlValue>> values);
  // Copies the statement's current row.
  static MapRowReader fromStatement(sqlite3_stmt* stmt);

  void set(std::string name, SqlValue value);
  void remove(std::string_view name);
  SqlValue value(std::string_view name) const override;
  bool contains(std::string_view name) const override;

 private:
  std::vector<std::pair<std::string, SqlValue>> values_;
};

// Reading a row failed: a NULL (or missing) value in a NOT NULL column, or a value
// that its column's kind cannot take (a text that is not a number in an integer
// column). The detail names the column; the query that produced the row fails.
class RowReadError : public Failure {
 public:
  RowReadError(std::string_view column, const QString& problem);
  const QString& column() const { return column_; }

 private:
  QString column_;
};

}  // namespace morvia::db
