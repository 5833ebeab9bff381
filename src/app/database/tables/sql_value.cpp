/*
 * Compares, hashes and prints SQLite values and moves them between SqlValue and prepared
 * statements. Each switch follows the value's type tag, and no conversion between types takes
 * place. ColumnMap builds its equality and hash on those of SqlValue, so the two must change
 * together: values that compare equal have to hash equal.
 */
#include "database/tables/sql_value.h"

#include "database/tables/column_kind.h"

#include <QtCore/QHash>

#include <sqlite3.h>

namespace morvia::db {

QString SqlValue::toDisplayString() const {
  switch (type()) {
    case Type::Null: return QStringLiteral("null");
    case Type::Integer: return QString::number(integer());
    case Type::Real: return formatReal(real());
    case Type::Text: return text();
    case Type::Blob: return QString::fromLatin1(blob().toHex());
  }
  return {};
}

bool operator==(const SqlValue& a, const SqlValue& b) {
  // Integer 1 and Real 1.0 are different here, although SQL compares them as equal.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case SqlValue::Type::Null: return true;
    case SqlValue::Type::Integer: return a.integer() == b.integer();
    case SqlValue::Type::Real: return a.real() == b.real();
    case SqlValue::Type::Text: return a.text() == b.text();
    case SqlValue::Type::Blob: return a.blob() == b.blob();
  }
  return false;
}

std::size_t SqlValue::hash() const {
  // Mixing in the type keeps equal contents of different types, such as the text "1" and the
  // integer 1, from sharing a hash by design.
  const std::size_t t = static_cast<std::size_t>(type()) * 0x9e3779b97f4a7c15ULL;
  switch (type()) {
    case Type::Null: return t;
    case Type::Integer: return t ^ ::qHash(integer());
    case Type::Real: return t ^ ::qHash(real() == 0.0 ? 0.0 : real());  // 0.0 and -0.0 are equal
    case Type::Text: return t ^ ::qHash(text());
    case Type::Blob: return t ^ ::qHash(blob());
  }
  return t;
}

// The pointer refers to the entry inside the map, so it must not outlive it. With duplicate names
// the first one wins.
const SqlValue* ColumnMap::find(std::string_view name) const {
  for (const Entry& e : entries_)
    if (e.name == name) return &e.value;
  return nullptr;
}

bool operator==(const ColumnMap& a, const ColumnMap& b) {
  if (a.size() != b.size()) return false;
  // Compares by position, so the same columns in another order are not equal; the hash depends on
  // the order too.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || !(a[i].value == b[i].value)) return false;
  return true;
}

std::size_t ColumnMap::hash() const {
  std::size_t h = entries_.size();
  for (const Entry& e : entries_) {
    h = h * 31 + std::hash<std::string_view>()(e.name);
    h = h * 31 + e.value.hash();
  }
  return h;
}

int bindSqlValue(sqlite3_stmt* stmt, int index, const SqlValue& value) {
  switch (value.type()) {
    case SqlValue::Type::Null: return sqlite3_bind_null(stmt, index);
    case SqlValue::Type::Integer: return sqlite3_bind_int64(stmt, index, value.integer());
    case SqlValue::Type::Real: return sqlite3_bind_double(stmt, index, value.real());
    case SqlValue::Type::Text: {
      const QString& s = value.text();
      // The length is in bytes, two per UTF-16 unit. SQLITE_TRANSIENT has SQLite copy the text, so
      // the value may go away before the statement runs.
      return sqlite3_bind_text16(stmt, index, s.utf16(), static_cast<int>(s.size() * sizeof(char16_t)),
                                 SQLITE_TRANSIENT);
    }
    case SqlValue::Type::Blob: {
      const QByteArray& b = value.blob();
      return sqlite3_bind_blob64(stmt, index, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
    }
  }
  return SQLITE_MISUSE;
}

SqlValue columnSqlValue(sqlite3_stmt* stmt, int index) {
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER: return SqlValue(static_cast<qint64>(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT: return SqlValue(sqlite3_column_double(stmt, index));
    case SQLITE_TEXT: {
      // Read as the file stores it (UTF-8) and decoded by Qt: asking SQLite for UTF-16
      // has it convert into a buffer of its own first, which costs more than the decoding.
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      // The byte count is asked for after sqlite3_column_text, because that call may convert the
      // value and change its length.
      return SqlValue(QString::fromUtf8(data, sqlite3_column_bytes(stmt, index)));
    }
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
      return SqlValue(QByteArray(data, sqlite3_column_bytes(stmt, index)));
    }
    default: return SqlValue();
  }
}

}  // namespace morvia::db
