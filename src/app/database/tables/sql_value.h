#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <concepts>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace morvia::db {

// One value as SQLite holds it: NULL, a 64-bit integer, a real, a text or a blob.
// This is what crosses the boundary between typed rows and statements, in both
// directions; the typed conversions of each column kind live in column_kind.h.
class SqlValue {
 public:
  enum class Type { Null, Integer, Real, Text, Blob };

  SqlValue() = default;
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  SqlValue(I v) : v_(static_cast<qint64>(v)) {}
  SqlValue(bool) = delete;  // booleans are stored as 1 or 0: say which
  SqlValue(double v) : v_(v) {}
  SqlValue(QString v) : v_(std::move(v)) {}
  SqlValue(QByteArray v) : v_(std::move(v)) {}
  static SqlValue null() { return {}; }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return v_.index() == 0; }
  // Accessors for the held type; asking for another type is a programming error.
  qint64 integer() const { return std::get<qint64>(v_); }
  double real() const { return std::get<double>(v_); }
  const QString& text() const { return std::get<QString>(v_); }
  const QByteArray& blob() const { return std::get<QByteArray>(v_); }

  // Plain text for messages and inspection: "null", decimal numbers, the text itself.
  QString toDisplayString() const;

  // Numbers compare numerically (0.0 equals -0.0, NaN equals nothing); an integer
  // never equals a real or a text of the same digits.
  friend bool operator==(const SqlValue& a, const SqlValue& b);
  std::size_t hash() const;

 private:
  std::variant<std::monostate, qint64, double, QString, QByteArray> v_;
};

// The column map of a row record or change set: SQL column name to value, in column
// order. Names are the schema's own static names (they are never copied).
class ColumnMap {
 public:
  struct Entry {
    std::string_view name;
    SqlValue value;
  };

  void reserve(std::size_t n) { entries_.reserve(n); }
  void insert(std::string_view name, SqlValue value) { entries_.push_back({name, std::move(value)}); }
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // The entry's value, or nullptr when the map has no such column.
  const SqlValue* find(std::string_view name) const;
  std::size_t size() const { return entries_.size(); }
  bool isEmpty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const Entry& operator[](std::size_t i) const { return entries_[i]; }

  // Same names in the same order with equal values.
  friend bool operator==(const ColumnMap& a, const ColumnMap& b);
  std::size_t hash() const;

 private:
  std::vector<Entry> entries_;
};

// Binds one value to parameter `index` (1-based) of a prepared statement.
// Returns the SQLite result code.
int bindSqlValue(sqlite3_stmt* stmt, int index, const SqlValue& value);

// Reads column `index` (0-based) of the statement's current row as it is stored.
SqlValue columnSqlValue(sqlite3_stmt* stmt, int index);

}  // namespace morvia::db
