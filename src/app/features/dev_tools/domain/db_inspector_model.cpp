/*
 * Turns stored SQLite values into text for cells and edit fields, and turns edited fields back
 * into a parameterised UPDATE. changedColumns reduces the edits to real changes with the help of
 * parseField, asBool and sameStoredValue, while rowIdentity takes the values that pick the row
 * out; updateStatement joins the two results into SQL and its arguments. The functions keep no
 * state and do not run SQL themselves. Fields have to be validated before changedColumns is
 * called, because it drops unparsable ones without a word.
 */
#include "features/dev_tools/domain/db_inspector_model.h"
#include "core/utils/number_text.h"

#include <cmath>

namespace morvia {

using db::SqlValue;

QString dbColTypeName(DbColType type) {
  switch (type) {
    case DbColType::integer: return QStringLiteral("integer");
    case DbColType::real: return QStringLiteral("real");
    case DbColType::boolean: return QStringLiteral("boolean");
    case DbColType::text: return QStringLiteral("text");
    case DbColType::dateTime: return QStringLiteral("dateTime");
    case DbColType::blob: return QStringLiteral("blob");
    case DbColType::other: break;
  }
  return QStringLiteral("other");
}

// A kind with no case here becomes other, which readOnly() counts as not editable, so
// changedColumns skips such a column.
DbColType dbColTypeOf(db::ColumnKind kind) {
  switch (kind) {
    case db::ColumnKind::Integer: return DbColType::integer;
    case db::ColumnKind::Real: return DbColType::real;
    case db::ColumnKind::Boolean: return DbColType::boolean;
    case db::ColumnKind::Text: return DbColType::text;
    case db::ColumnKind::DateTime: return DbColType::dateTime;
  }
  return DbColType::other;
}

QString DbTablePage::headerLine() const {
  // total counts the whole table while rows holds what was fetched, so the long form appears for
  // 200 rows out of 250 and the short one when both are equal. The noun goes with total, not with
  // the number shown.
  if (total > rows.size())
    return QStringLiteral("Mostrando ") + countNumber(rows.size()) + QStringLiteral(" de ") +
           countText(total, QStringLiteral("fila"), QStringLiteral("filas"));
  return countText(total, QStringLiteral("fila"), QStringLiteral("filas"));
}

// Table and column names cannot be bound as parameters, so they are quoted into the SQL text.
// Inner quotes are doubled before the outer ones are added, as the other order would double those
// too: a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Scans in order and compares names exactly, letter case included; the first match wins if a name
// occurs twice. A missing column and a stored NULL give the same result, so callers cannot tell
// them apart.
SqlValue valueIn(const DbRow& row, const QString& column) {
  for (const auto& [name, value] : row)
    if (name == column) return value;
  return SqlValue::null();
}

// Keeps NULL apart from an empty text, which fieldText does not.
QString cellText(const SqlValue& value) {
  return value.isNull() ? QStringLiteral("NULL") : fieldText(value);
}

// changedColumns compares the edited text with this result to see whether a field was touched. An
// edit field must therefore start with exactly this text, or an untouched one would look edited.
QString fieldText(const SqlValue& value) {
  switch (value.type()) {
    case SqlValue::Type::Null: return {};
    case SqlValue::Type::Integer: return QString::number(value.integer());
    case SqlValue::Type::Real: return db::formatReal(value.real());
    case SqlValue::Type::Text: return value.text();
    case SqlValue::Type::Blob: break;
  }
  return value.toDisplayString();
}

// Any integer but 0 is true, so 2 reads as true. For texts, "1" and "true" in any letter case are
// true and every other text is false, blanks around the word included; reals, blobs and NULL give
// no answer.
std::optional<bool> asBool(const SqlValue& value) {
  switch (value.type()) {
    case SqlValue::Type::Integer: return value.integer() != 0;
    case SqlValue::Type::Text: {
      const QString text = value.text();
      return text == QLatin1String("1") || text.toLower() == QLatin1String("true");
    }
    default: return std::nullopt;
  }
}

bool sameStoredValue(const SqlValue& a, const SqlValue& b) {
  const auto numeric = [](const SqlValue& v) {
    return v.type() == SqlValue::Type::Integer || v.type() == SqlValue::Type::Real;
  };
  if (numeric(a) && numeric(b)) {
    // Two integers are compared as integers because a double is exact only up to 2^53:
    // 9007199254740993 and 9007199254740992 would turn into the same double and a real change
    // would be lost.
    if (a.type() == SqlValue::Type::Integer && b.type() == SqlValue::Type::Integer) return a.integer() == b.integer();
    const double x = a.type() == SqlValue::Type::Integer ? double(a.integer()) : a.real();
    const double y = b.type() == SqlValue::Type::Integer ? double(b.integer()) : b.real();
    return x == y;
  }
  // Reached when at least one side is not a number, so integer 1 against text "1" is left to
  // SqlValue's own comparison, with no conversion here.
  return a == b;
}

QString fieldLabel(const DbColumnMeta& column) {
  QString label = column.name + QStringLiteral("  ·  ") + dbColTypeName(column.type);
  if (column.primaryKey) label += QStringLiteral("  · PK");
  if (column.nullable) label += QStringLiteral("  · nullable");
  return label;
}

// Returns either a value or an error text, and ok() looks at the error alone. An empty field is
// settled before any number parsing, which would reject it.
ParsedField parseField(const DbColumnMeta& column, const QString& text) {
  const QString trimmed = text.trimmed();
  switch (column.type) {
    case DbColType::integer:
    case DbColType::dateTime: {
      if (trimmed.isEmpty()) return {column.nullable ? SqlValue::null() : SqlValue(0), {}};
      bool ok = false;
      // Base 10 and the 64-bit range apply: "12.5" and 9223372036854775808, one above the largest
      // value, both leave ok false and give the error.
      const qint64 n = trimmed.toLongLong(&ok);
      if (!ok)
        return {{}, column.type == DbColType::integer ? QStringLiteral("Entero inválido")
                                                      : QStringLiteral("Fecha inválida: segundos enteros")};
      return {SqlValue(n), {}};
    }
    case DbColType::real: {
      if (trimmed.isEmpty()) return {column.nullable ? SqlValue::null() : SqlValue(0.0), {}};
      bool ok = false;
      const double x = trimmed.toDouble(&ok);
      if (!ok || !std::isfinite(x)) return {{}, QStringLiteral("Número inválido")};
      return {SqlValue(x), {}};
    }
    case DbColType::text:
      // Tests the untrimmed text, unlike the number cases: two blanks are stored as two blanks,
      // and just a truly empty field becomes NULL or the empty text.
      if (text.isEmpty()) return {column.nullable ? SqlValue::null() : SqlValue(QString()), {}};
      return {SqlValue(text), {}};
    case DbColType::boolean:
    case DbColType::blob:
    case DbColType::other: break;
  }
  // Boolean columns end here too, since they are edited through a switch; changedColumns handles
  // them before it would call parseField.
  return {{}, QStringLiteral("Columna de solo lectura")};
}

// Walks the column list rather than the edits, which are hashes without a fixed order, so the
// result and the SQL built from it keep the declaration order.
DbRow changedColumns(const QList<DbColumnMeta>& columns, const DbRow& stored, const RowEdits& edits) {
  DbRow changes;
  for (const DbColumnMeta& column : columns) {
    // Leaves primary keys out of the changes, so the key values that rowIdentity takes from the
    // stored row still fit after the update.
    if (column.readOnly()) continue;
    const SqlValue before = valueIn(stored, column.name);
    if (column.type == DbColType::boolean) {
      // A column without an entry in the edits counts as untouched; value() alone would return
      // false for it and could write a 0.
      if (!edits.switches.contains(column.name)) continue;
      const bool on = edits.switches.value(column.name);
      // Compares meanings, not raw values: a stored 2 with the switch on stays 2. A stored NULL
      // gives an empty optional, which differs from both positions, so even a switch that is off
      // writes 0.
      if (asBool(before) != std::optional<bool>(on)) changes.emplace_back(column.name, SqlValue(on ? 1 : 0));
      continue;
    }
    if (!edits.texts.contains(column.name)) continue;
    // A field left as it started is no change, even where its text would parse to
    // another value (an empty text stored in a nullable column).
    const QString text = edits.texts.value(column.name);
    if (text == fieldText(before)) continue;
    const ParsedField parsed = parseField(column, text);
    // Different text can still mean the same value: "007" typed over a stored 7 parses to 7 and is
    // no change.
    if (parsed.ok() && !sameStoredValue(parsed.value, before)) changes.emplace_back(column.name, parsed.value);
  }
  return changes;
}

DbRow rowIdentity(const QList<DbColumnMeta>& columns, const DbRow& stored) {
  DbRow identity;
  bool hasKey = false;
  // Looks for a key in a pass of its own, because a key column may be declared after ordinary ones
  // and the second loop must know from its first column whether to take them all.
  for (const DbColumnMeta& column : columns) hasKey = hasKey || column.primaryKey;
  for (const DbColumnMeta& column : columns)
    if (column.primaryKey || !hasKey) identity.emplace_back(column.name, valueIn(stored, column.name));
  return identity;
}

// Both lists must hold at least one entry, since an empty one would leave SET or WHERE with
// nothing after it and the SQL would not parse.
BoundStatement updateStatement(const QString& table, const DbRow& identity, const DbRow& changes) {
  BoundStatement statement;
  QStringList assignments;
  // The placeholders are positional, so the changes must be added before the identity, as in the
  // SQL text. Changes a = 5 and b = NULL with identity id = 3 give the arguments 5, 3: NULL takes
  // no placeholder.
  for (const auto& [name, value] : changes) {
    if (value.isNull()) {
      assignments << quoteIdentifier(name) + QStringLiteral(" = NULL");
    } else {
      assignments << quoteIdentifier(name) + QStringLiteral(" = ?");
      statement.args << value;
    }
  }
  QStringList conditions;
  for (const auto& [name, value] : identity) {
    // In SQL a comparison "= NULL" is not true for any row, so a NULL in the identity needs IS
    // NULL for the row to be found.
    if (value.isNull()) {
      conditions << quoteIdentifier(name) + QStringLiteral(" IS NULL");
    } else {
      conditions << quoteIdentifier(name) + QStringLiteral(" = ?");
      statement.args << value;
    }
  }
  statement.sql = QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" SET ") +
                  assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                  conditions.join(QStringLiteral(" AND "));
  return statement;
}

QString UnsentRecords::warning() const {
  // Without this exit the sentence would be built around an empty list.
  if (total() == 0) return {};
  QStringList parts;
  // The words come in as UTF-8 bytes, and some carry accents, hence fromUtf8. Kinds with a count
  // of zero are left out of the list.
  const auto add = [&parts](qint64 n, const char* one, const char* many) {
    if (n > 0) parts << countText(n, QString::fromUtf8(one), QString::fromUtf8(many));
  };
  add(sales, "venta", "ventas");
  add(cashSessions, "sesión de caja", "sesiones de caja");
  add(cashMovements, "movimiento de caja", "movimientos de caja");
  add(taxDocuments, "documento tributario", "documentos tributarios");
  return QStringLiteral("Se perderán registros que aún no llegan al servidor: ") + parts.join(QStringLiteral(", ")) +
         QLatin1Char('.');
}

}  // namespace morvia
