/*
 * Reads and edits the local database for any table of the schema. Table names are checked against
 * the descriptors, or taken from them, before they enter SQL, since a name cannot be bound like a
 * value. The work then runs in callbacks given to the database's read or write, which capture
 * copies because they may outlive the call. Writes also pass the set of tables they touch.
 */
#include "features/dev_tools/data/db_inspector.h"

#include "database/app_database.h"
#include "database/tables/table_descriptor.h"
#include "core/providers/future_steps.h"
#include "features/auth/data/services/local_data_guard.h"
#include "platform/ready_future.h"

#include <algorithm>

namespace morvia {

using db::SqliteConnection;

namespace {

Failure invalidArgument(const QString& message) { return Failure(message, 3); }

// Quotes the name because it becomes part of the SQL text. A missing row or a null count reads as
// 0.
qint64 countRows(SqliteConnection& c, const QString& table) {
  db::Statement st = c.prepareOnce(QStringLiteral("SELECT COUNT(*) AS c FROM ") + quoteIdentifier(table));
  if (!st.step() || st.isNull(0)) return 0;
  return st.int64(0);
}

QStringList columnNames(const db::TableDescriptor& table) {
  QStringList names;
  for (const auto& column : table.columns()) names << column.name();
  return names;
}

}  // namespace

DbInspector::DbInspector(std::shared_ptr<db::AppDatabase> database) : database_(std::move(database)) {}

// The comparison is exact, including case. It throws rather than returning a failed future, so
// callers that return futures call it inside attempt.
const db::TableDescriptor& DbInspector::descriptor(const QString& table) const {
  for (const db::TableDescriptor* t : database_->allTables())
    if (t->actualTableName() == table) return *t;
  throw invalidArgument(QStringLiteral("Tabla desconocida: ") + table);
}

Future<QList<DbTableSummary>> DbInspector::listTables() {
  QList<DbTableSummary> tables;
  for (const db::TableDescriptor* t : database_->allTables()) tables.append({t->actualTableName(), columnNames(*t), 0});
  // Sorted before the read, so the counts are filled into a list already in its final order. The
  // lambda is mutable because it writes them into its own copy.
  std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return database_->read([tables](SqliteConnection& c) mutable {
    for (DbTableSummary& table : tables) table.rowCount = countRows(c, table.name);
    return tables;
  });
}

Future<DbTablePage> DbInspector::readTable(const QString& table) {
  // Looked up by hand instead of through descriptor, whose exception would escape here; an unknown
  // name must come back as a failed future.
  const db::TableDescriptor* known = nullptr;
  for (const db::TableDescriptor* t : database_->allTables())
    if (t->actualTableName() == table) known = t;
  if (!known) return failedFuture<DbTablePage>(invalidArgument(QStringLiteral("Tabla desconocida: ") + table));
  const QStringList declared = columnNames(*known);
  return database_->read([table, declared](SqliteConnection& c) {
    DbTablePage page;
    page.table = table;
    // The total comes from its own count, so it can exceed the number of rows returned, which
    // stops at the limit.
    page.total = countRows(c, table);
    page.rows = db::AppDatabase::rawSelect(c, QStringLiteral("SELECT * FROM %1 LIMIT %2 OFFSET 0")
                                                  .arg(quoteIdentifier(table))
                                                  .arg(DbTablePage::kRowLimit));
    // Column names normally come from the first row, in the order the query gave them. An empty
    // table has no such row, so the declared names keep its header visible.
    if (page.rows.isEmpty()) {
      page.columns = declared;
    } else {
      for (const auto& cell : page.rows.front()) page.columns << cell.first;
    }
    return page;
  });
}

QList<DbColumnMeta> DbInspector::columnsMeta(const QString& table) const {
  const db::TableDescriptor& t = descriptor(table);
  // Key names are gathered first so that each column can be marked; with a key of two columns,
  // both are marked.
  QStringList keys;
  for (const auto* column : t.primaryKey()) keys << column->name();
  QList<DbColumnMeta> columns;
  for (const auto& column : t.columns())
    columns.append({column.name(), dbColTypeOf(column.kind()), column.isNullable(), keys.contains(column.name())});
  return columns;
}

Future<qint64> DbInspector::updateRow(const QString& table, const DbRow& identity, const DbRow& changes) {
  // Exceptions thrown inside become the returned future's failure. The lambda captures by
  // reference, so it relies on attempt running it before returning.
  return attempt([&]() -> Future<qint64> {
    // This check comes first, so a call without changes gives 0 even if the identity is empty or
    // the table unknown.
    if (changes.empty()) return readyFuture<qint64>(0);
    if (identity.empty()) throw invalidArgument(QStringLiteral("Falta el identificador de fila (where vacío)."));
    const db::TableDescriptor& t = descriptor(table);
    const QStringList known = columnNames(t);
    // Identity and changes are both checked, because the column names of both go into the
    // statement; one unknown name stops the update before any write starts.
    for (const DbRow* part : {&identity, &changes})
      for (const auto& cell : *part)
        if (!known.contains(cell.first))
          throw invalidArgument(QStringLiteral("Columna desconocida: ") + table + QLatin1Char('.') + cell.first);
    const BoundStatement statement = updateStatement(table, identity, changes);
    return database_->write({table}, [statement](SqliteConnection& c) {
      return db::AppDatabase::rawUpdate(c, statement.sql, statement.args);
    });
  });
}

Future<qint64> DbInspector::clearTable(const QString& table) {
  return attempt([&] {
    const QString name = descriptor(table).actualTableName();
    return database_->write({name}, [name](SqliteConnection& c) {
      // Counted before the delete and in the same write, so the result is the number of rows
      // removed.
      const qint64 count = countRows(c, name);
      c.exec(QStringLiteral("DELETE FROM ") + quoteIdentifier(name));
      return count;
    });
  });
}

Future<qint64> DbInspector::clearAllTables() {
  QStringList names;
  // The names drive the deletes, while the same names as a set tell the database which tables this
  // write touches.
  db::TableSet touched;
  for (const db::TableDescriptor* t : database_->allTables()) {
    names << t->actualTableName();
    touched.insert(t->actualTableName());
  }
  return database_->write(touched, [names](SqliteConnection& c) {
    qint64 total = 0;
    for (const QString& name : names) {
      total += countRows(c, name);
      c.exec(QStringLiteral("DELETE FROM ") + quoteIdentifier(name));
    }
    return total;
  });
}

Future<UnsentRecords> DbInspector::unsentRecords() {
  // The sign-in guard's own queries, in its order: sales, cash sessions, cash
  // movements, tax documents, manual invoices.
  const QStringList queries = LocalDataGuard::pendingUploadQueries();
  return database_->read([queries](SqliteConnection& c) {
    QList<qint64> counts;
    for (const QString& sql : queries) {
      db::Statement st = c.prepare(sql);
      // A query that gives no row still adds a 0, which keeps the later positions aligned with the
      // order of the queries.
      counts << (st.step() ? st.int64(0) : 0);
    }
    UnsentRecords unsent;
    unsent.sales = counts.value(0);
    unsent.cashSessions = counts.value(1);
    unsent.cashMovements = counts.value(2);
    // Everything from the fourth count on is added together: counts of 2, 1, 0, 4 and 3 give 7 tax
    // documents. The value calls above give 0 for a position that does not exist.
    for (qsizetype i = 3; i < counts.size(); ++i) unsent.taxDocuments += counts[i];
    return unsent;
  });
}

}  // namespace morvia
