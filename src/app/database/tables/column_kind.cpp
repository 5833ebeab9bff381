/*
 * Converts between typed values and what SQLite stores: type names and default literals for schema
 * text, date-times as seconds, and one reader per column kind. The readers go by the type the
 * value really has, not by the declared one, so an integer column may yield a real or a text.
 * Integer and date-time share readWhole, and a refused value leaves as RowReadError with the
 * column's name.
 */
#include "database/tables/column_kind.h"

#include "database/tables/row_reader.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace morvia::db {

std::string_view sqlTypeOf(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Text: return "TEXT";
    case ColumnKind::Real: return "REAL";
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
    case ColumnKind::DateTime: return "INTEGER";
  }
  return "INTEGER";
}

QString formatReal(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  char buf[64];
  // The shortest form of a double needs at most 24 characters, so the buffer cannot run out and
  // the error code needs no check.
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  QString out = QString::fromLatin1(buf, static_cast<qsizetype>(res.ptr - buf));
  // to_chars picks the shorter of fixed and exponent notation: 100000 becomes 1e+05, which already
  // reads as a real and stays as it is, while 19 gains its fraction.
  if (!out.contains(QLatin1Char('.')) && !out.contains(QLatin1Char('e'))) out += QStringLiteral(".0");
  return out;
}

QString defaultLiteral(const DefaultValue& value) {
  switch (value.type) {
    case DefaultValue::Type::None: return {};
    case DefaultValue::Type::Boolean: return value.boolean ? QStringLiteral("1") : QStringLiteral("0");
    case DefaultValue::Type::Integer: return QString::number(value.integer);
    case DefaultValue::Type::Real: return formatReal(value.real);
    case DefaultValue::Type::Text: {
      QString text = QString::fromUtf8(value.text.data(), static_cast<qsizetype>(value.text.size()));
      text.replace(QLatin1Char('\''), QStringLiteral("''"));
      return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
  }
  return {};
}

SqlValue dateTimeToSql(const QDateTime& value) {
  if (!value.isValid()) return SqlValue();
  // C++ integer division truncates toward zero, which is the rule for negative times.
  return SqlValue(value.toMSecsSinceEpoch() / 1000);
}

// The fraction dropped on writing does not come back: 1.9 s is stored as 1 and read as 1.000 s, so
// a written value may differ from the one read.
QDateTime dateTimeFromSeconds(qint64 seconds) {
  return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
}

namespace {

[[noreturn]] void fail(std::string_view column, const QString& problem) { throw RowReadError(column, problem); }

// Integer columns take texts that hold a whole number (surrounding blanks allowed).
qint64 parseInteger(const QString& text, std::string_view column) {
  bool ok = false;
  // Empty text and "12.5" fail here, although the real 12.5 is accepted and cut to 12.
  const qint64 v = text.trimmed().toLongLong(&ok);
  if (!ok) fail(column, QStringLiteral("el texto \"%1\" no es un número entero").arg(text));
  return v;
}

qint64 truncateReal(double d, std::string_view column) {
  // 2^63 as a double; anything at or beyond it (or NaN) has no 64-bit integer.
  constexpr double limit = 9223372036854775808.0;
  // The negated form also catches NaN, for which both comparisons are false. The cast below is
  // undefined outside this range, so the test must come first.
  if (!(d > -limit && d < limit)) fail(column, QStringLiteral("el número %1 no cabe en un entero").arg(formatReal(d)));
  return static_cast<qint64>(d);  // truncates toward zero
}

qint64 readWhole(const SqlValue& v, std::string_view column) {
  switch (v.type()) {
    case SqlValue::Type::Integer: return v.integer();
    case SqlValue::Type::Real: return truncateReal(v.real(), column);
    case SqlValue::Type::Text: return parseInteger(v.text(), column);
    // Only a blob is expected here, since both callers return on NULL beforehand.
    default: fail(column, QStringLiteral("un blob no es un número"));
  }
}

}  // namespace

// Has no failure path of its own, so the column name is unused: blobs are decoded as UTF-8 and
// numbers take their display text.
std::optional<QString> KindTraits<ColumnKind::Text>::read(const SqlValue& v, std::string_view) {
  if (v.isNull()) return std::nullopt;
  if (v.type() == SqlValue::Type::Blob) return QString::fromUtf8(v.blob());
  return v.type() == SqlValue::Type::Text ? v.text() : v.toDisplayString();
}

std::optional<qint64> KindTraits<ColumnKind::Integer>::read(const SqlValue& v, std::string_view column) {
  if (v.isNull()) return std::nullopt;
  return readWhole(v, column);
}

std::optional<double> KindTraits<ColumnKind::Real>::read(const SqlValue& v, std::string_view column) {
  switch (v.type()) {
    case SqlValue::Type::Null: return std::nullopt;
    case SqlValue::Type::Integer: return static_cast<double>(v.integer());
    case SqlValue::Type::Real: return v.real();
    case SqlValue::Type::Text: {
      bool ok = false;
      const double d = v.text().trimmed().toDouble(&ok);
      if (!ok) fail(column, QStringLiteral("el texto \"%1\" no es un número").arg(v.text()));
      return d;
    }
    case SqlValue::Type::Blob: break;
  }
  fail(column, QStringLiteral("un blob no es un número"));
}

std::optional<bool> KindTraits<ColumnKind::Boolean>::read(const SqlValue& v, std::string_view column) {
  // 0 is false, every other value is true.
  switch (v.type()) {
    case SqlValue::Type::Null: return std::nullopt;
    case SqlValue::Type::Integer: return v.integer() != 0;
    case SqlValue::Type::Real: return v.real() != 0.0;
    case SqlValue::Type::Text: {
      bool ok = false;
      const qint64 n = v.text().trimmed().toLongLong(&ok);
      // Text that is not a whole number counts as true: "0" gives false, "7" and "abc" give true.
      return !ok || n != 0;
    }
    case SqlValue::Type::Blob: return true;
  }
  (void)column;
  return true;
}

std::optional<QDateTime> KindTraits<ColumnKind::DateTime>::read(const SqlValue& v, std::string_view column) {
  if (v.isNull()) return std::nullopt;
  // Reals and texts are taken too: 60.9 and "60" both give one minute after the epoch, in local
  // time.
  return dateTimeFromSeconds(readWhole(v, column));
}

}  // namespace morvia::db
