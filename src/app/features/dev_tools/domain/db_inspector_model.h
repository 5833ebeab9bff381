#pragma once
// What the local database inspector shows and writes, kept apart from the database so
// its rules (field parsing, which columns changed, the UPDATE it builds) can be checked
// on their own. Table and column names here always come from the schema's descriptors;
// values always travel as bound parameters.
#include "database/tables/column_kind.h"
#include "database/tables/sql_value.h"
#include "database/worker/sqlite_connection.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace morvia {

// A column's kind as the inspector treats it; the member's name is shown in field labels.
enum class DbColType { integer, real, boolean, text, dateTime, blob, other };
QString dbColTypeName(DbColType type);
DbColType dbColTypeOf(db::ColumnKind kind);

struct DbColumnMeta {
  QString name;
  DbColType type = DbColType::other;
  bool nullable = false;
  bool primaryKey = false;
  // Shown as text only: keys identify the row, blobs and unknown kinds cannot be typed.
  bool readOnly() const { return primaryKey || type == DbColType::blob || type == DbColType::other; }
};

// One row as stored: column names with their values, in result order.
using DbRow = db::RawRow;

struct DbTableSummary {
  QString name;
  QStringList columns;
  qint64 rowCount = 0;
};

struct DbTablePage {
  static constexpr int kRowLimit = 200;
  QString table;
  QStringList columns;
  QList<DbRow> rows;
  qint64 total = 0;
  // "Mostrando 200 de 250 filas" when rows are left out, otherwise "250 filas".
  QString headerLine() const;
};

// An SQL identifier in double quotes, inner double quotes doubled.
QString quoteIdentifier(const QString& name);

// The stored value of a column of a row, or NULL when the row lacks it.
db::SqlValue valueIn(const DbRow& row, const QString& column);
// A cell's text: "NULL" for NULL, the value's text otherwise.
QString cellText(const db::SqlValue& value);
// The text a field starts with: empty for NULL.
QString fieldText(const db::SqlValue& value);
// A stored value read as a switch: none for NULL or a value that is not a truth value.
std::optional<bool> asBool(const db::SqlValue& value);
// Numbers compare by value (1 equals 1.0), texts exactly, NULL only NULL.
bool sameStoredValue(const db::SqlValue& a, const db::SqlValue& b);

// A field's label: "name  ·  type", then "  · PK" and "  · nullable" where they apply.
QString fieldLabel(const DbColumnMeta& column);

// What a typed field holds for its column: the value to write, or the error shown under
// the field. Date-time columns hold whole seconds, so they take integers only, as
// integer columns do; an empty field is NULL where the column allows it, otherwise the
// kind's zero (0, 0.0 or the empty text). Text is taken as typed, blanks included.
struct ParsedField {
  db::SqlValue value;
  QString error;
  bool ok() const { return error.isEmpty(); }
};
ParsedField parseField(const DbColumnMeta& column, const QString& text);

// What the edit sheet holds when saving: per editable column either its text or, for a
// boolean column, its switch.
struct RowEdits {
  QHash<QString, QString> texts;
  QHash<QString, bool> switches;
};

// The changed columns, in declaration order: a boolean column when its switch differs
// from the stored value read as a switch (an unreadable stored value counts as changed),
// any other editable column when its text was changed and its parsed value differs
// from the stored one. Fields that do not parse are left out: validate them first.
DbRow changedColumns(const QList<DbColumnMeta>& columns, const DbRow& stored, const RowEdits& edits);
// The values that pick the row out: its primary-key columns, or every column for a
// table without a primary key.
DbRow rowIdentity(const QList<DbColumnMeta>& columns, const DbRow& stored);

struct BoundStatement {
  QString sql;
  QList<db::SqlValue> args;
};
// UPDATE "t" SET "c" = ?, "n" = NULL WHERE "k" = ? AND "m" IS NULL, with the values of
// the changes first and then those of the identity.
BoundStatement updateStatement(const QString& table, const DbRow& identity, const DbRow& changes);

// The records still waiting to be sent to the server, by kind.
struct UnsentRecords {
  qint64 sales = 0;
  qint64 cashSessions = 0;
  qint64 cashMovements = 0;
  qint64 taxDocuments = 0;
  qint64 total() const { return sales + cashSessions + cashMovements + taxDocuments; }
  // "Se perderán registros que aún no llegan al servidor: 2 ventas, 1 sesión de caja."
  // or empty when nothing is waiting.
  QString warning() const;
};

}  // namespace morvia
