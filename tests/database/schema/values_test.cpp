// How each value kind goes to SQL and comes back, and how rows are read by name.
#include "schema_test_db.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace morvia::db;
using morvia::db::test::TestDb;

namespace {

// The result stands for the same instant in whatever time zone the tests run; the zone changes
// just how it is displayed.
QDateTime fromMs(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime); }

// The negative cases tell cutting toward zero from rounding down: -1500 ms must give -1, where
// rounding down would give -2, and -500 ms must give 0 instead of -1.
TEST(SchemaValues, DateTimesGoToSqlAsWholeSecondsTowardZero) {
  const std::pair<qint64, qint64> cases[] = {{1900, 1}, {1999, 1}, {0, 0}, {-500, 0}, {-1500, -1}, {-1000, -1},
                                             {1773480353987, 1773480353}};
  for (const auto& [ms, seconds] : cases) {
    EXPECT_EQ(dateTimeToSql(fromMs(ms)), SqlValue(seconds)) << ms;
    // The same instant expressed in UTC must give the same number, because the stored value counts
    // from the epoch and carries no zone.
    EXPECT_EQ(dateTimeToSql(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)), SqlValue(seconds)) << ms;
  }
  // A default-constructed QDateTime is invalid, and it goes to SQL as NULL instead of as some
  // number of seconds.
  EXPECT_TRUE(dateTimeToSql(QDateTime()).isNull());
}

TEST(SchemaValues, DateTimesComeBackAsLocalTimeAtTheSecond) {
  AppDatabaseBase registry;
  TestDb db;
  db.createSchema(registry);
  // The 987 ms are there to be lost: the column holds whole seconds, so the record read back ends
  // at 10:15:42 and differs from what was written.
  const QDateTime written(QDate(2026, 3, 14), QTime(10, 15, 42, 987));
  ASSERT_EQ(db.insert(registry.localCashMovements(),
                      LocalCashMovementsCompanion::insert("m1", "s1", "out", 500, "expense", written)),
            SQLITE_OK);
  const auto m = registry.localCashMovements().map(db.rows(QStringLiteral("SELECT * FROM local_cash_movements")).at(0));
  EXPECT_EQ(m.createdAt.timeSpec(), Qt::LocalTime);
  EXPECT_EQ(m.createdAt, QDateTime(QDate(2026, 3, 14), QTime(10, 15, 42)));
  EXPECT_NE(m.createdAt, written);
  // Reading multiplies by 1000 with the sign kept, so one second before the epoch is -1000 ms.
  EXPECT_EQ(dateTimeFromSeconds(-1).toMSecsSinceEpoch(), -1000);
}

// Reading one column of a table by its kind's rule, from a hand-made row.
struct ReadCase {
  const char* label;
  // The value as SQLite would hand it over, which need not have the column's own type: an integer
  // column is also tried with reals and texts.
  SqlValue stored;
  std::optional<SqlValue> expected;  // nullopt: the read fails
};

// `read` puts the stored value in a row, maps the row and returns the resulting field as an
// SqlValue. That lets one loop compare fields of different C++ types, and lets a RowReadError from
// the mapping pass through to the check.
template <class Read>
void runReads(const std::vector<ReadCase>& cases, Read read) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.expected) {
      EXPECT_EQ(read(c.stored), *c.expected);
    } else {
      EXPECT_THROW(read(c.stored), RowReadError);
    }
  }
}

// Every group changes one column and leaves valid values in the rest, so a RowReadError can come
// just from the value under test. A new kind of column should get its own group here.
TEST(SchemaValues, ReadRulesOfEachKind) {
  AppDatabaseBase registry;
  const auto& t = registry.siiFolioLeases();
  // A complete lease row. The tested column is set last, over its default, and the other columns
  // stay readable; without them the mapping would fail on a missing NOT NULL column before the
  // rule under test mattered.
  auto row = [](SqlValue v, const char* column) {
    MapRowReader r{{"id", QStringLiteral("l1")}, {"dte_code", 39}, {"lease_start", 1}, {"lease_end", 10},
                   {"next_num", 1}, {"caf_b64", QStringLiteral("x")}, {"active", 1}, {"created_at", 0},
                   {"environment", QStringLiteral("production")}};
    r.set(column, std::move(v));
    return r;
  };
  // integer columns: integers as they are, reals cut toward zero, texts parsed
  runReads({{"integer", 42, 42},
            {"real", 2.9, 2},
            {"negative real", -2.9, -2},
            {"text", QStringLiteral("12"), 12},
            {"text with blanks", QStringLiteral(" 7 "), 7},
            {"text not a number", QStringLiteral("12A"), std::nullopt},
            {"empty text", QString(), std::nullopt},
            {"null", SqlValue(), std::nullopt}},
           [&](const SqlValue& v) { return SqlValue(t.map(row(v, "next_num")).nextNum); });
  // booleans: 0 is false, anything else is true
  runReads({{"two", 2, 1}, {"zero", 0, 0}, {"one", 1, 1}, {"minus one", -1, 1}, {"real zero", 0.0, 0},
            {"text zero", QStringLiteral("0"), 0}, {"other text", QStringLiteral("x"), 1}},
           [&](const SqlValue& v) { return SqlValue(t.map(row(v, "active")).active ? 1 : 0); });
  // date-times: whole seconds, read back as local time
  runReads({{"seconds", 90, qint64(90000)}, {"negative", -2, qint64(-2000)}, {"text", QStringLiteral("x"), std::nullopt}},
           [&](const SqlValue& v) { return SqlValue(t.map(row(v, "created_at")).createdAt.toMSecsSinceEpoch()); });
  // texts: the stored value as text
  runReads({{"text", QStringLiteral("ñandú"), QStringLiteral("ñandú")}, {"integer", 5, QStringLiteral("5")}},
           [&](const SqlValue& v) { return SqlValue(t.map(row(v, "caf_b64")).cafB64); });
  // reals
  const auto& items = registry.productPackItems();
  runReads({{"integer", 3, 3.0}, {"real", 0.25, 0.25}, {"text", QStringLiteral("abc"), std::nullopt}},
           [&](const SqlValue& v) {
             // The two text ids are required for the row to map at all; `quantity` is the value
             // under test. An integer 3 widens to 3.0, while a text that is not a number is
             // refused and not read as 0.
             return SqlValue(items.map(MapRowReader{{"pack_product_id", QStringLiteral("a")},
                                                    {"component_product_id", QStringLiteral("b")},
                                                    {"quantity", v}})
                                 .quantity);
           });
}

TEST(SchemaValues, MissingOrNullColumnsFailOnlyWhenNotNullable) {
  AppDatabaseBase registry;
  const auto& t = registry.cities();
  EXPECT_EQ(t.map(MapRowReader{{"code", QStringLiteral("arica")}, {"name", QStringLiteral("Arica")}, {"sort_order", 10}}),
            (City{"arica", "Arica", 10}));
  // Caught by hand because the exception's contents matter: it must name the missing column. FAIL
  // is reached when `map` returns without throwing.
  try {
    t.map(MapRowReader{{"code", QStringLiteral("arica")}, {"sort_order", 10}});
    FAIL() << "a missing NOT NULL column was invented";
  } catch (const RowReadError& e) {
    EXPECT_EQ(e.column(), QStringLiteral("name"));
    EXPECT_TRUE(e.detail().contains(QStringLiteral("name")));
  }
  // A column that is present but NULL is refused just like one that is absent.
  EXPECT_THROW(t.map(MapRowReader{{"code", SqlValue()}, {"name", QStringLiteral("A")}, {"sort_order", 1}}), RowReadError);
  // A nullable column that the row lacks reads as null.
  const auto kind = registry.paymentKinds().map(MapRowReader{{"code", QStringLiteral("cash")},
                                                             {"label", QStringLiteral("Efectivo")},
                                                             {"requires_reference", 0},
                                                             {"requires_change", 1},
                                                             {"allows_partial", 1},
                                                             {"is_cash_equivalent", 1}});
  EXPECT_FALSE(kind.description.has_value());
  EXPECT_TRUE(kind.requiresChange);
}

TEST(SchemaValues, RowsAreReadByNameWithAnOptionalPrefix) {
  AppDatabaseBase registry;
  TestDb db;
  db.createSchema(registry);
  ASSERT_EQ(db.insert(registry.cities(), CitiesCompanion::insert("arica", "Arica", {.sortOrder = 10})), SQLITE_OK);
  ASSERT_EQ(db.insert(registry.acteco(), ActecoCompanion::insert("471100", "Venta al por menor")), SQLITE_OK);

  // Columns in another order than declared, as in a file whose columns were added later.
  std::vector<City> read;
  // Reading by position would put the sort order 10 into `code`; by name the record comes out
  // right.
  db.query(QStringLiteral("SELECT sort_order, name, code FROM cities"),
           [&](const StatementRowReader& row) { read.push_back(registry.cities().map(row)); });
  EXPECT_EQ(read, (std::vector<City>{{"arica", "Arica", 10}}));

  // A join selects each column under its table alias and a dot.
  std::vector<std::pair<City, ActecoData>> joined;
  // SQLite would otherwise name the result columns without their table, so the query spells out
  // each alias. The two tables hold one row each, so the join without a condition gives exactly
  // one row.
  db.query(QStringLiteral("SELECT c.code AS \"c.code\", c.name AS \"c.name\", c.sort_order AS \"c.sort_order\", "
                          "a.codigo AS \"a.codigo\", a.descripcion AS \"a.descripcion\" FROM cities c, acteco a"),
           [&](const StatementRowReader& row) {
             // The prefix and a dot go before the column name in the lookup: with "c", the field
             // `name` is read from "c.name".
             joined.emplace_back(registry.cities().map(row, "c"), registry.acteco().map(row, "a"));
           });
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].first, (City{"arica", "Arica", 10}));
  EXPECT_EQ(joined[0].second, (ActecoData{"471100", "Venta al por menor"}));

  // A name given twice reads the first of the two, in whatever order the names are asked.
  std::vector<City> twice;
  // The result columns are code 0, name 1, sort_order 2 and name 3, the last holding 'otra'.
  db.query(QStringLiteral("SELECT code, name, sort_order, 'otra' AS name FROM cities"),
           [&](const StatementRowReader& row) {
             twice.push_back(registry.cities().map(row));
             // The mapping has already looked names up on this reader, and these two lookups then
             // go backwards, 2 before 1. Earlier lookups must not shift the answer, and `name`
             // must stay at 1 and not move to 3.
             EXPECT_EQ(row.indexOf("sort_order"), 2);
             EXPECT_EQ(row.indexOf("name"), 1);
           });
  EXPECT_EQ(twice, (std::vector<City>{{"arica", "Arica", 10}}));

  // The mapper is the same reading as a value.
  const auto mapCity = registry.cities().mapper();
  EXPECT_EQ(mapCity(db.rows(QStringLiteral("SELECT * FROM cities")).at(0)), (City{"arica", "Arica", 10}));
}

TEST(SchemaValues, AnAliasRenamesTheColumnsTableButReadsTheSameRows) {
  AppDatabaseBase registry;
  // In an SQLite upsert, `excluded` is the name for the row that could not be inserted, so an
  // alias of this name lets its columns be referred to.
  const auto excluded = registry.appStatus().createAlias(QStringLiteral("excluded"));
  EXPECT_EQ(excluded.aliasedName(), QStringLiteral("excluded"));
  EXPECT_EQ(excluded.actualTableName(), QStringLiteral("app_status"));
  EXPECT_EQ(excluded.database(), &registry);
  EXPECT_NE(&excluded, &registry.appStatus());
  for (const ColumnDef& c : excluded.columns()) EXPECT_EQ(c.tableName(), QStringLiteral("excluded"));
  EXPECT_EQ(excluded.status().tableName(), QStringLiteral("excluded"));
  // The alias has its own column definitions: renaming them must leave the registry's shared
  // descriptor untouched.
  EXPECT_EQ(registry.appStatus().status().tableName(), QStringLiteral("app_status"));
  // The statement of an aliased descriptor still creates the real table.
  EXPECT_EQ(excluded.createTableStatement(), registry.appStatus().createTableStatement());

  const MapRowReader row{{"code", QStringLiteral("PRODUCT_SYNC_STATUS")},
                         {"name", QStringLiteral("Sincronización de Catálogo")},
                         {"status", QStringLiteral("OK")}};
  EXPECT_EQ(excluded.map(row), registry.appStatus().map(row));
}

// Whole numbers get ".0" so that they still read as reals: 19 prints as "19.0". In exponent form
// nothing is added, as in "1e+21".
TEST(SchemaValues, RealsPrintInTheirShortestFormWithAFraction) {
  const std::pair<double, const char*> cases[] = {{19.0, "19.0"}, {0.0, "0.0"}, {0.1, "0.1"}, {-2.5, "-2.5"},
                                                  {1e21, "1e+21"}, {123456789.0, "123456789.0"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(formatReal(v), QString::fromLatin1(text));
}

}  // namespace
