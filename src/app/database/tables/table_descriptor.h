#pragma once
#include "core/providers/failure.h"
#include "database/tables/schema_decl.h"
#include "database/tables/sql_value.h"

#include <QtCore/QString>

#include <optional>
#include <string_view>
#include <vector>

namespace morvia::db {

class AppDatabaseBase;

// One column definition of a descriptor: the static declaration plus the name of the
// table it belongs to (the descriptor's alias when it has one).
class ColumnDef {
 public:
  ColumnDef(const ColumnDecl& decl, QString tableName);

  const ColumnDecl& decl() const { return *decl_; }
  // SQL name ("unit_price_cents") and field name ("unitPriceCents").
  const QString& name() const { return name_; }
  std::string_view sqlName() const { return decl_->sqlName; }
  QString fieldName() const;
  // The table this definition belongs to: the alias, else the SQL table name.
  const QString& tableName() const { return tableName_; }
  bool isNullable() const { return decl_->nullable; }
  ColumnKind kind() const { return decl_->kind; }
  QString sqlType() const;
  // Not nullable and without default.
  bool isRequired() const { return decl_->isRequired(); }
  // The DEFAULT literal ("19.0", "'unit'", "1"), or nothing.
  std::optional<QString> defaultLiteral() const;
  // The one constraint of the column: the boolean CHECK or the REFERENCES of a
  // foreign key, or nothing.
  std::optional<QString> constraint() const;
  // The column's text in CREATE TABLE and ADD COLUMN:
  // "active" INTEGER NOT NULL DEFAULT 1 CHECK ("active" IN (0, 1))
  QString declaration() const;

 private:
  const ColumnDecl* decl_;
  QString name_;
  QString tableName_;
};

// One finding of the integrity check, under the column's field name.
struct IntegrityFinding {
  QString field;
  QString message;
  friend bool operator==(const IntegrityFinding&, const IntegrityFinding&) = default;
};

// The two messages of the integrity check.
inline constexpr std::string_view kRequiredMissingMessage = "This value was required, but isn't present";
inline constexpr std::string_view kNotNullableMessage =
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";

// Raised instead of a write whose data failed the integrity check; nothing was sent to
// SQLite. The message is the check's full report (IntegrityReport::errorMessage).
class InvalidDataException : public Failure {
 public:
  explicit InvalidDataException(const QString& message) : Failure(message) {}
};

// What validateIntegrity found. Writers call throwIfInvalid() before any SQL runs.
class IntegrityReport {
 public:
  IntegrityReport() = default;
  IntegrityReport(std::vector<IntegrityFinding> findings, QString dataText)
      : findings_(std::move(findings)), dataText_(std::move(dataText)) {}

  bool isValid() const { return findings_.empty(); }
  const std::vector<IntegrityFinding>& findings() const { return findings_; }
  // The text form of the data checked (filled only when there are findings).
  const QString& dataText() const { return dataText_; }
  // "Sorry, <data> cannot be used for that because: \n• <field>: <message>\n..."
  QString errorMessage() const;
  // Throws InvalidDataException when there are findings.
  void throwIfInvalid() const;

 private:
  std::vector<IntegrityFinding> findings_;
  QString dataText_;
};

// The schema of one table: names, column definitions in column order, keys, its
// CREATE TABLE text and the integrity check. The typed descriptors of schema.h
// (ProductsTable, ...) add column getters, map and typed validateIntegrity.
// Descriptors are immutable after construction and safe to read from any thread.
class TableDescriptor {
 public:
  virtual ~TableDescriptor() = default;

  const TableDecl& tableDecl() const { return *decl_; }
  // The database object it belongs to (null for a descriptor made on its own).
  const AppDatabaseBase* database() const { return database_; }
  // The SQL table name, whatever the alias.
  QString actualTableName() const;
  // The alias when set, else the SQL table name; statements that name the table use it.
  const QString& aliasedName() const { return aliasedName_; }
  const std::optional<QString>& alias() const { return alias_; }

  // Column definitions in column order, made once and kept.
  const std::vector<ColumnDef>& columns() const { return columns_; }
  // By SQL name; nullptr when the table has no such column.
  const ColumnDef* columnNamed(std::string_view sqlName) const;
  // The key columns in key order.
  std::vector<const ColumnDef*> primaryKey() const;
  // Only products has any: (org_id, sku) then (org_id, barcode).
  std::vector<std::vector<const ColumnDef*>> uniqueKeys() const;

  // CREATE TABLE IF NOT EXISTS "t" (<columns>, PRIMARY KEY (...)[, UNIQUE (...)]);
  QString createTableStatement() const;
  // ALTER TABLE "t" ADD COLUMN <declaration>;
  QString addColumnStatement(const ColumnDef& column) const;

  // The check behind every insert and update, on a column map: a present NULL in a
  // column that is not nullable (with or without default) is a finding; on insert, an
  // absent required column is a finding. `dataText` names the data in the report.
  IntegrityReport validateColumns(const ColumnMap& data, const QString& dataText, bool isInserting) const;
  std::vector<IntegrityFinding> integrityFindings(const ColumnMap& data, bool isInserting) const;

 protected:
  TableDescriptor(const TableDecl& decl, const AppDatabaseBase* database, std::optional<QString> alias);

 private:
  const TableDecl* decl_;
  const AppDatabaseBase* database_;
  std::optional<QString> alias_;
  QString aliasedName_;
  std::vector<ColumnDef> columns_;
};

}  // namespace morvia::db
