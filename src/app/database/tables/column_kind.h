#pragma once
#include "database/tables/sql_value.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>
#include <string_view>

namespace morvia::db {

// The five value kinds of the schema. Booleans and date-times are stored as INTEGER.
enum class ColumnKind { Text, Integer, Real, Boolean, DateTime };

// "TEXT", "INTEGER" or "REAL".
std::string_view sqlTypeOf(ColumnKind kind);

// A constant default of a column, kept typed so that its SQL literal is produced by
// one rule (defaultLiteral) rather than written by hand per column.
struct DefaultValue {
  enum class Type { None, Text, Integer, Real, Boolean };
  Type type = Type::None;
  std::string_view text{};
  long long integer = 0;
  double real = 0.0;
  bool boolean = false;

  static consteval DefaultValue of(bool v) { return {Type::Boolean, {}, 0, 0.0, v}; }
  static consteval DefaultValue of(int v) { return {Type::Integer, {}, v, 0.0, false}; }
  static consteval DefaultValue of(double v) { return {Type::Real, {}, 0, v, false}; }
  static consteval DefaultValue of(const char* v) { return {Type::Text, v, 0, 0.0, false}; }

  constexpr bool isSet() const { return type != Type::None; }
  // Whether a default of this type may stand on a column of `kind`.
  constexpr bool fits(ColumnKind kind) const {
    switch (type) {
      case Type::None: return true;
      case Type::Text: return kind == ColumnKind::Text;
      case Type::Integer: return kind == ColumnKind::Integer;
      case Type::Real: return kind == ColumnKind::Real;
      case Type::Boolean: return kind == ColumnKind::Boolean;
    }
    return false;
  }
};

// The SQL literal of a default: booleans 1 or 0, texts in single quotes with inner
// quotes doubled, integers in decimal, reals in their shortest round-trip form that
// always keeps a fraction ("19.0").
QString defaultLiteral(const DefaultValue& value);

// Shortest decimal text that reads back to the same double, with ".0" added when it
// would otherwise look like an integer (19 -> "19.0", 0.1 -> "0.1").
QString formatReal(double value);

// Date-times go to SQL as whole Unix seconds: whole milliseconds since the epoch,
// divided by 1000 toward zero (-1.5 s -> -1, -0.5 s -> 0, 1.9 s -> 1). An invalid
// QDateTime stands for no time and is written as NULL.
SqlValue dateTimeToSql(const QDateTime& value);
// Whole seconds back to a local date-time.
QDateTime dateTimeFromSeconds(qint64 seconds);

// Per-kind field type and the two conversion rules. `read` returns nullopt for a
// NULL value and throws RowReadError (row_reader.h) for a value it cannot convert.
template <ColumnKind K>
struct KindTraits;

template <>
struct KindTraits<ColumnKind::Text> {
  using Type = QString;
  static SqlValue write(const QString& v) { return SqlValue(v); }
  static std::optional<QString> read(const SqlValue& v, std::string_view column);
};
template <>
struct KindTraits<ColumnKind::Integer> {
  using Type = qint64;
  static SqlValue write(qint64 v) { return SqlValue(v); }
  static std::optional<qint64> read(const SqlValue& v, std::string_view column);
};
template <>
struct KindTraits<ColumnKind::Real> {
  using Type = double;
  static SqlValue write(double v) { return SqlValue(v); }
  static std::optional<double> read(const SqlValue& v, std::string_view column);
};
template <>
struct KindTraits<ColumnKind::Boolean> {
  using Type = bool;
  static SqlValue write(bool v) { return SqlValue(v ? 1 : 0); }
  static std::optional<bool> read(const SqlValue& v, std::string_view column);
};
template <>
struct KindTraits<ColumnKind::DateTime> {
  using Type = QDateTime;
  static SqlValue write(const QDateTime& v) { return dateTimeToSql(v); }
  static std::optional<QDateTime> read(const SqlValue& v, std::string_view column);
};

}  // namespace morvia::db
