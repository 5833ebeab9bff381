#pragma once
// Typed reads and writes over a table descriptor: rows are read by column name into
// row records, change sets are checked (validateIntegrity) before any SQL runs.
#include "database/tables/schema.h"
#include "database/worker/column_writes.h"
#include "database/worker/sqlite_connection.h"

#include <QtCore/QList>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace morvia::db {

// Every row of the query, mapped by `table` (with `prefix` for joined selections).
template <class Table, class... Args>
QList<typename Table::RowRecord> selectRows(SqliteConnection& c, const Table& table, const QString& sql,
                                            const Args&... args) {
  Statement st = c.prepare(sql);
  st.bindAll(args...);
  StatementRowReader row(st.handle());
  QList<typename Table::RowRecord> out;
  while (st.step()) out.push_back(table.map(row));
  return out;
}

// The same, binding `values` as one JSON array to the first parameter (an id list
// filtered with inIdList), so that every length shares one statement.
template <class Table>
QList<typename Table::RowRecord> selectRowsIn(SqliteConnection& c, const Table& table, const QString& sql,
                                              const QStringList& values) {
  Statement st = c.prepare(sql);
  st.bind(1, jsonList(values));
  StatementRowReader row(st.handle());
  QList<typename Table::RowRecord> out;
  while (st.step()) out.push_back(table.map(row));
  return out;
}

// The first row of the query, or nothing.
template <class Table, class... Args>
std::optional<typename Table::RowRecord> selectFirst(SqliteConnection& c, const Table& table, const QString& sql,
                                                     const Args&... args) {
  Statement st = c.prepare(sql);
  st.bindAll(args...);
  StatementRowReader row(st.handle());
  if (!st.step()) return std::nullopt;
  return table.map(row);
}

// A single integer (a count or a sum); 0 when the query gives no row or NULL.
template <class... Args>
std::int64_t selectInt(SqliteConnection& c, const QString& sql, const Args&... args) {
  Statement st = c.prepare(sql);
  st.bindAll(args...);
  if (!st.step() || st.isNull(0)) return 0;
  return st.int64(0);
}

template <class Table>
std::string_view sqlNameOf(const Table& table) {
  return table.tableDecl().sqlName;
}

// The change set's present values, after the integrity check that precedes every write:
// nothing reaches SQLite when a required column is missing or a NOT NULL column is null.
template <class Table>
ColumnMap checkedColumns(const Table& table, const typename Table::ChangeSet& data, bool isInserting) {
  ColumnMap columns = data.toColumns();
  auto findings = table.integrityFindings(columns, isInserting);
  if (!findings.empty()) IntegrityReport(std::move(findings), data.toString()).throwIfInvalid();
  return columns;
}

// Plain insert (or insert-or-ignore) of a change set, after its integrity check.
template <class Table>
std::int64_t insertRow(SqliteConnection& c, const Table& table, const typename Table::ChangeSet& data,
                       OnConflict onConflict = OnConflict::Fail) {
  return insertColumns(c, sqlNameOf(table), checkedColumns(table, data, true), onConflict);
}

// Insert, or on a conflict of `key` update every present column.
template <class Table>
std::int64_t upsertRow(SqliteConnection& c, const Table& table, const typename Table::ChangeSet& data,
                       std::initializer_list<std::string_view> key) {
  return upsertColumns(c, sqlNameOf(table), checkedColumns(table, data, true), key);
}

// Update of the present columns of the row whose `keyColumn` equals `key`.
template <class Table>
std::int64_t updateRow(SqliteConnection& c, const Table& table, const typename Table::ChangeSet& data,
                       std::string_view keyColumn, const SqlValue& key) {
  return updateColumns(c, sqlNameOf(table), checkedColumns(table, data, false), keyColumn, key);
}

}  // namespace morvia::db
