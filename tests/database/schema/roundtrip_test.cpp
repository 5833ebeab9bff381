// Every table's row record survives a trip through a real SQLite file: written from
// its column map with bound parameters, read back by name with `map`.
#include "schema_test_db.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace morvia::db;
using morvia::db::test::TestDb;

namespace {

// A row of the table with awkward values of each kind; nullable columns are null
// when `withNulls` is set.
MapRowReader sampleRow(const TableDescriptor& table, bool withNulls, int seed) {
  MapRowReader row;
  int i = seed;
  for (const ColumnDef& c : table.columns()) {
    ++i;
    const std::string name(c.sqlName());
    if (withNulls && c.isNullable()) {
      row.set(name, SqlValue());
      continue;
    }
    switch (c.kind()) {
      case ColumnKind::Text:
        row.set(name, QStringLiteral("%1-%2 ñandú 'q' \"d\"").arg(c.name()).arg(i));
        break;
      case ColumnKind::Integer:
        row.set(name, (i % 2 ? 1 : -1) * (Q_INT64_C(9007199254740993) + i));  // beyond a double's exact range
        break;
      case ColumnKind::Real:
        row.set(name, 0.1 * i + 1e-9);
        break;
      case ColumnKind::Boolean:
        row.set(name, i % 2);
        break;
      case ColumnKind::DateTime:
        row.set(name, Q_INT64_C(1773480353) + i * 3671);
        break;
    }
  }
  return row;
}

template <class Table>
void roundTrip(const Table& table, TestDb& db) {
  SCOPED_TRACE(table.actualTableName().toStdString());
  for (bool withNulls : {false, true}) {
    const auto written = table.map(sampleRow(table, withNulls, withNulls ? 7 : 0));
    ASSERT_TRUE(table.validateIntegrity(written, /*isInserting=*/true).isValid());
    ASSERT_EQ(db.insertColumns(table, written.toColumns()), SQLITE_OK) << db.lastError().toStdString();

    std::vector<typename Table::RowRecord> read;
    db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(table.actualTableName()),
             [&](const StatementRowReader& row) { read.push_back(table.map(row)); });
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], written) << read[0].toString().toStdString() << "\n" << written.toString().toStdString();
    EXPECT_EQ(read[0].hashCode(), written.hashCode());
    ASSERT_EQ(db.exec(QStringLiteral("DELETE FROM \"%1\"").arg(table.actualTableName())), SQLITE_OK);
  }
}

TEST(SchemaRoundTrip, EveryTableThroughSql) {
  AppDatabaseBase registry;
  TestDb db;
  db.createSchema(registry);
  int tables = 0;
#define MORVIA_TEST_ROUND_TRIP(getter, ...) \
  roundTrip(registry.getter(), db);         \
  ++tables;
  MORVIA_DB_TABLES(MORVIA_TEST_ROUND_TRIP)
#undef MORVIA_TEST_ROUND_TRIP
  EXPECT_EQ(tables, 26);
}

TEST(SchemaRoundTrip, ReadsByNameInAFileWhoseColumnsWereAddedLater) {
  // An upgraded file: the table was created with some columns and the rest were added
  // by ALTER TABLE, so "SELECT *" returns them in another order than declared.
  AppDatabaseBase registry;
  TestDb db;
  const ProductsTable& t = registry.products();
  QStringList first;
  std::vector<const ColumnDef*> later;
  for (const ColumnDef& c : t.columns()) {
    if (c.isRequired()) first << c.declaration();
    else later.push_back(&c);
  }
  std::reverse(later.begin(), later.end());
  ASSERT_EQ(db.exec(QStringLiteral("CREATE TABLE \"products\" (%1, PRIMARY KEY (\"id\"))").arg(first.join(", "))), SQLITE_OK);
  for (const ColumnDef* c : later) ASSERT_EQ(db.exec(t.addColumnStatement(*c)), SQLITE_OK) << db.lastError().toStdString();

  const Product written = t.map(sampleRow(t, false, 3));
  ASSERT_EQ(db.insertColumns(t, written.toColumns()), SQLITE_OK);
  const auto rows = db.rows(QStringLiteral("SELECT * FROM products"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(t.map(rows[0]), written);

  // Updating from a record with null nullable fields leaves those columns as they are.
  Product withNulls = written;
  withNulls.barcode.reset();
  withNulls.name = QStringLiteral("Otro nombre");
  QStringList sets;
  std::vector<SqlValue> params;
  for (const auto& e : withNulls.toColumns()) {
    sets << QStringLiteral("\"%1\" = ?").arg(QString::fromLatin1(e.name.data(), static_cast<qsizetype>(e.name.size())));
    params.push_back(e.value);
  }
  ASSERT_EQ(db.run(QStringLiteral("UPDATE products SET %1").arg(sets.join(", ")), params), SQLITE_OK);
  const Product updated = t.map(db.rows(QStringLiteral("SELECT * FROM products")).at(0));
  EXPECT_EQ(updated.name, QStringLiteral("Otro nombre"));
  EXPECT_EQ(updated.barcode, written.barcode);
}

}  // namespace
