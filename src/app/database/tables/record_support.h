/*
 * Walks the fields of a record or change set in step with its table's column list, and builds from
 * that walk the column map, text, JSON, equality, hash or, for a result row, the record itself.
 * Small overloads chosen by the field's C++ type handle one value, with optional versions that
 * unwrap and call them again. A running index is the only link between field and column, so the
 * visitors must follow the declared column order exactly.
 */
#pragma once
// Generic bodies of the row-record and change-set operations, shared by all 26
// tables. Included by the one source that defines the generated members.
#include "database/tables/schema.h"

#include <QtCore/QHash>

#include <nlohmann/json.hpp>

namespace morvia::db::detail {

// ---- one field ---------------------------------------------------------------------

inline SqlValue toSql(const QString& v) { return KindTraits<ColumnKind::Text>::write(v); }
// A plain int argument would be ambiguous between the qint64, double and bool overloads, so fields
// must have exactly these types. Optionals are unwrapped by the caller.
inline SqlValue toSql(qint64 v) { return KindTraits<ColumnKind::Integer>::write(v); }
inline SqlValue toSql(double v) { return KindTraits<ColumnKind::Real>::write(v); }
inline SqlValue toSql(bool v) { return KindTraits<ColumnKind::Boolean>::write(v); }
inline SqlValue toSql(const QDateTime& v) { return KindTraits<ColumnKind::DateTime>::write(v); }

// Left undefined on purpose for other types, so that a field without a column kind stops the
// build.
template <class T>
struct KindOf;
template <>
struct KindOf<QString> : std::integral_constant<ColumnKind, ColumnKind::Text> {};
template <>
struct KindOf<qint64> : std::integral_constant<ColumnKind, ColumnKind::Integer> {};
template <>
struct KindOf<double> : std::integral_constant<ColumnKind, ColumnKind::Real> {};
template <>
struct KindOf<bool> : std::integral_constant<ColumnKind, ColumnKind::Boolean> {};
template <>
struct KindOf<QDateTime> : std::integral_constant<ColumnKind, ColumnKind::DateTime> {};

QString dateTimeText(const QDateTime& v);

inline QString fieldText(const QString& v) { return v; }
inline QString fieldText(qint64 v) { return QString::number(v); }
inline QString fieldText(double v) { return formatReal(v); }
inline QString fieldText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString fieldText(const QDateTime& v) { return dateTimeText(v); }
// Texts are not quoted, so a null and the text "null" print alike; the result is for reading, not
// for parsing back.
template <class T>
QString fieldText(const std::optional<T>& v) {
  return v ? fieldText(*v) : QStringLiteral("null");
}

inline nlohmann::ordered_json fieldJson(const QString& v) { return v.toStdString(); }
inline nlohmann::ordered_json fieldJson(qint64 v) { return v; }
inline nlohmann::ordered_json fieldJson(double v) { return v; }
inline nlohmann::ordered_json fieldJson(bool v) { return v; }
// JSON keeps milliseconds where SQL keeps seconds: 1.9 s is 1900 here and 1 in the database.
inline nlohmann::ordered_json fieldJson(const QDateTime& v) {
  if (!v.isValid()) return nullptr;
  return v.toMSecsSinceEpoch();
}
template <class T>
nlohmann::ordered_json fieldJson(const std::optional<T>& v) {
  return v ? fieldJson(*v) : nlohmann::ordered_json(nullptr);
}

// Date-times are equal when they denote the same instant in the same kind of zone.
inline bool fieldEquals(const QDateTime& a, const QDateTime& b) {
  // Two invalid date-times are equal, and an invalid one never equals a valid one.
  if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
  return a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch() && a.timeSpec() == b.timeSpec() &&
         a.offsetFromUtc() == b.offsetFromUtc();
}
template <class T>
bool fieldEquals(const T& a, const T& b) {
  return a == b;  // reals numerically: 0.0 equals -0.0, NaN equals nothing
}
// Unwrapping here sends a nullable date-time to the QDateTime rule above instead of to its own
// operator.
template <class T>
bool fieldEquals(const std::optional<T>& a, const std::optional<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || fieldEquals(*a, *b);
}

inline std::size_t fieldHash(const QString& v) { return ::qHash(v); }
inline std::size_t fieldHash(qint64 v) { return ::qHash(v); }
// 0.0 and -0.0 compare equal, so they must hash alike; both are hashed as 0.0.
inline std::size_t fieldHash(double v) { return ::qHash(v == 0.0 ? 0.0 : v); }
inline std::size_t fieldHash(bool v) { return v ? 1 : 2; }
// The UTC offset is compared by fieldEquals but left out here. Equal values still hash equally;
// those that differ only in offset merely collide.
inline std::size_t fieldHash(const QDateTime& v) {
  return v.isValid() ? ::qHash(v.toMSecsSinceEpoch()) ^ (static_cast<std::size_t>(v.timeSpec()) << 7) : 3;
}
template <class T>
std::size_t fieldHash(const std::optional<T>& v) {
  return v ? fieldHash(*v) : 0x51ed270b;
}

// The shifted seed makes the result depend on order, so swapping the values of two fields normally
// changes the hash.
inline void combine(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// Reads one field by its kind's rule; a NULL in a NOT NULL column fails the read.
template <class T>
void readField(T& out, const SqlValue& v, const ColumnDecl& column) {
  // The conversion follows the field's C++ type; the column only supplies its name for errors. An
  // empty result means NULL, because an unconvertible value has already thrown.
  auto read = KindTraits<KindOf<T>::value>::read(v, column.sqlName);
  if (!read) throw RowReadError(column.sqlName, QStringLiteral("NULL en una columna NOT NULL"));
  out = std::move(*read);
}
template <class T>
void readField(std::optional<T>& out, const SqlValue& v, const ColumnDecl& column) {
  out = KindTraits<KindOf<T>::value>::read(v, column.sqlName);
}

// Keeps an entry that was not given apart from one set to null, which prints as Value(null).
template <class T>
QString entryText(const Value<T>& v) {
  if (v.isAbsent()) return QStringLiteral("Value.absent()");
  return QStringLiteral("Value(") + fieldText(v.value()) + QLatin1Char(')');
}

inline QString latin1(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// ---- row records -------------------------------------------------------------------

template <class R>
ColumnMap recordToColumns(const R& r) {
  ColumnMap map;
  const auto columns = R::tableDecl().columns;
  map.reserve(columns.size());
  std::size_t i = 0;
  R::visitFields(r, [&](const auto& field) {
    // The index moves on before the null test, so a field that is left out still uses up its
    // column and the following ones stay aligned.
    const ColumnDecl& c = columns[i++];
    if constexpr (requires { field.has_value(); }) {
      if (field) map.insert(c.sqlName, toSql(*field));  // a null nullable field is left out
    } else {
      map.insert(c.sqlName, toSql(field));
    }
  });
  return map;
}

template <class R>
QString recordToString(const R& r) {
  QString out = latin1(R::kTypeName) + QLatin1Char('(');
  const auto columns = R::tableDecl().columns;
  std::size_t i = 0;
  R::visitFields(r, [&](const auto& field) {
    if (i > 0) out += QStringLiteral(", ");
    out += latin1(columns[i++].field) + QStringLiteral(": ") + fieldText(field);
  });
  return out + QLatin1Char(')');
}

template <class R>
nlohmann::ordered_json recordToJson(const R& r) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  const auto columns = R::tableDecl().columns;
  std::size_t i = 0;
  // Keys are the field names, not the SQL names, and ordered_json keeps them in column order.
  R::visitFields(r, [&](const auto& field) { json[std::string(columns[i++].field)] = fieldJson(field); });
  return json;
}

template <class R>
bool recordEquals(const R& a, const R& b) {
  // Besides saving work, this makes a record holding NaN equal to itself, though not to its copy.
  if (&a == &b) return true;
  bool equal = true;
  // The visitor cannot be stopped early; after the first difference the remaining pairs are
  // visited but no longer compared.
  R::visitFieldPairs(a, b, [&](const auto& x, const auto& y) { equal = equal && fieldEquals(x, y); });
  return equal;
}

template <class R>
std::size_t recordHash(const R& r) {
  // Starting from the type name keeps records of different tables with the same field values
  // apart.
  std::size_t seed = std::hash<std::string_view>()(R::kTypeName);
  R::visitFields(r, [&](const auto& field) { combine(seed, fieldHash(field)); });
  return seed;
}

template <class R>
R mapRecord(const RowReader& row, std::string_view prefix) {
  R r;
  const auto columns = R::tableDecl().columns;
  std::size_t i = 0;
  std::string key;
  R::visitFields(r, [&](auto& field) {
    const ColumnDecl& c = columns[i++];
    if (prefix.empty()) {
      readField(field, row.value(c.sqlName), c);
    } else {
      // With prefix "p" and column "id" the key is "p.id". The string is reused, so its storage
      // serves the later fields.
      key.assign(prefix).append(1, '.').append(c.sqlName);
      readField(field, row.value(key), c);
    }
  });
  return r;
}

// ---- change sets -------------------------------------------------------------------

template <class C>
ColumnMap companionToColumns(const C& c) {
  ColumnMap map;
  const auto columns = C::tableDecl().columns;
  map.reserve(columns.size());
  std::size_t i = 0;
  C::visitEntries(c, [&](const auto& entry) {
    const ColumnDecl& decl = columns[i++];
    // This return ends only the current entry, after the index has moved on. Absent entries get no
    // key, while an explicit null is inserted as NULL, so a change set can clear a column.
    if (entry.isAbsent()) return;
    map.insert(decl.sqlName, entry.value() ? toSql(*entry.value()) : SqlValue());
  });
  return map;
}

template <class C>
QString companionToString(const C& c) {
  QString out = latin1(C::kTypeName) + QLatin1Char('(');
  const auto columns = C::tableDecl().columns;
  std::size_t i = 0;
  C::visitEntries(c, [&](const auto& entry) {
    if (i > 0) out += QStringLiteral(", ");
    out += latin1(columns[i++].field) + QStringLiteral(": ") + entryText(entry);
  });
  // The rowid is not a declared column, so the walk above does not reach it. The compile-time test
  // keeps c.rowid out of types that lack the member.
  if constexpr (C::kHasRowid) out += QStringLiteral(", rowid: ") + entryText(c.rowid);
  return out + QLatin1Char(')');
}

}  // namespace morvia::db::detail
