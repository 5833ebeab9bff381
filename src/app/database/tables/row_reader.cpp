/*
 * Looks up row values by column name, either live from a prepared statement or from a held list of
 * pairs. The statement reader caches the names once and then resolves each lookup to a position,
 * trying the column after the last hit before scanning. Both readers answer an unknown name with a
 * default SqlValue.
 */
#include "database/tables/row_reader.h"

#include <sqlite3.h>

#include <algorithm>

namespace morvia::db {

StatementRowReader::StatementRowReader(sqlite3_stmt* stmt) : stmt_(stmt) {
  const int n = sqlite3_column_count(stmt);
  names_.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    names_.emplace_back(name ? name : "");
    // The name just appended is searched for among those before it: columns id, name, id give
    // true, true, false.
    first_.push_back(std::find(names_.begin(), names_.end() - 1, names_.back()) == names_.end() - 1);
  }
}

int StatementRowReader::indexOf(std::string_view name) const {
  const std::size_t n = names_.size();
  std::size_t found = n;
  // Without the first_ test, looking up id after name in id, name, id would return 2; the scan
  // returns 0.
  if (next_ < n && first_[next_] && names_[next_] == name) {
    found = next_;
  } else {
    for (std::size_t i = 0; i < n; ++i)
      if (names_[i] == name) {
        found = i;
        break;
      }
  }
  // A miss leaves next_ alone, so the following lookup can still hit directly.
  if (found == n) return -1;
  next_ = found + 1;
  return static_cast<int>(found);
}

SqlValue StatementRowReader::value(std::string_view name) const {
  const int i = indexOf(name);
  return i < 0 ? SqlValue() : columnSqlValue(stmt_, i);
}

MapRowReader::MapRowReader(std::initializer_list<std::pair<std::string, SqlValue>> values) {
  for (const auto& [name, value] : values) set(name, value);
}

MapRowReader MapRowReader::fromStatement(sqlite3_stmt* stmt) {
  MapRowReader row;
  const int n = sqlite3_column_count(stmt);
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    row.set(name ? name : "", columnSqlValue(stmt, i));
  }
  return row;
}

// Replaces in place, keeping names unique; a column name repeated in a statement ends with its
// last value.
void MapRowReader::set(std::string name, SqlValue value) {
  for (auto& entry : values_) {
    if (entry.first == name) {
      entry.second = std::move(value);
      return;
    }
  }
  values_.emplace_back(std::move(name), std::move(value));
}

void MapRowReader::remove(std::string_view name) {
  std::erase_if(values_, [&](const auto& e) { return e.first == name; });
}

SqlValue MapRowReader::value(std::string_view name) const {
  for (const auto& entry : values_)
    if (entry.first == name) return entry.second;
  return SqlValue();
}

bool MapRowReader::contains(std::string_view name) const {
  return std::any_of(values_.begin(), values_.end(), [&](const auto& e) { return e.first == name; });
}

// The view may lack a terminator, hence the explicit sizes.
RowReadError::RowReadError(std::string_view column, const QString& problem)
    : Failure(QStringLiteral("No se pudo leer un dato de la base de datos local."), 0,
              QStringLiteral("columna \"%1\": %2")
                  .arg(QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size())), problem)),
      column_(QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()))) {}

}  // namespace morvia::db
