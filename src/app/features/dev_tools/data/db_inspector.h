#pragma once
// The local database as the developer tools see it: every table of the schema with its
// row count, the first rows of one table, and raw edits. It knows no table in
// particular; names come from the schema's descriptors (a name that is not one is
// refused) and values are always bound. Its writes announce the tables they touched,
// so watched screens follow an edit made here.
#include "features/dev_tools/domain/db_inspector_model.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia::db {
class AppDatabase;
class TableDescriptor;
}  // namespace morvia::db

namespace morvia {

class DbInspector {
 public:
  explicit DbInspector(std::shared_ptr<db::AppDatabase> database);

  // Every table sorted by name in character-code order, counted one after the other.
  [[nodiscard]] Future<QList<DbTableSummary>> listTables();
  // The total, then at most DbTablePage::kRowLimit rows in storage order.
  [[nodiscard]] Future<DbTablePage> readTable(const QString& table);
  // The declared columns; throws "Tabla desconocida: <name>" for a name outside the schema.
  QList<DbColumnMeta> columnsMeta(const QString& table) const;
  // The rows changed; 0 without changes. Fails without an identity, or when a name is
  // not a column of the table.
  [[nodiscard]] Future<qint64> updateRow(const QString& table, const DbRow& identity, const DbRow& changes);
  // The rows there were just before the delete.
  [[nodiscard]] Future<qint64> clearTable(const QString& table);
  // Every table in one transaction: all emptied or none; the rows there were.
  [[nodiscard]] Future<qint64> clearAllTables();
  // What emptying the tables would throw away before the server has it.
  [[nodiscard]] Future<UnsentRecords> unsentRecords();

 private:
  const db::TableDescriptor& descriptor(const QString& table) const;

  std::shared_ptr<db::AppDatabase> database_;
};

}  // namespace morvia
