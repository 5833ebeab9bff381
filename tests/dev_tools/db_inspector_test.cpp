// The inspector and the terminal reset over a real database file: the listing, the
// page of a table, edits (bound, announced to watched queries), clearing one table or
// all in one transaction, and the reset that stops at its first failure.
#include "core/session/session_provider.h"
#include "dev_tools_test_support.h"
#include "features/device/presentation/providers/device_info_provider.h"

#include <QtCore/QObject>
#include <gtest/gtest.h>

namespace morvia::test {
namespace {

using db::SqlValue;

class DbInspectorTest : public DevToolsFixture {};

TEST_F(DbInspectorTest, ListsEverySchemaTableInCharacterOrderWithItsCount) {
  addCities(3);
  const QList<DbTableSummary> tables = await(inspector().listTables());
  ASSERT_EQ(tables.size(), 26);
  QStringList names;
  for (const auto& t : tables) names << t.name;
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names, sorted);
  // The names part at their eleventh character, '_' (95) against 's' (115), so plain character
  // order puts local_sale_items first. A language-aware sort may skip the underscore and give
  // another order.
  EXPECT_LT(names.indexOf("local_sale_items"), names.indexOf("local_sales"));
  const auto cities = std::find_if(tables.begin(), tables.end(), [](const auto& t) { return t.name == "cities"; });
  EXPECT_EQ(cities->rowCount, 3);
  EXPECT_EQ(cities->columns, (QStringList{"code", "name", "sort_order"}));
}

TEST_F(DbInspectorTest, ReadsTheFirstTwoHundredRowsAndRefusesUnknownTables) {
  addCities(250);
  // The page stops at 200 rows, while `total` counts the whole table, so the header line can show
  // both.
  const DbTablePage page = await(inspector().readTable("cities"));
  EXPECT_EQ(page.rows.size(), 200);
  EXPECT_EQ(page.total, 250);
  EXPECT_EQ(page.columns, (QStringList{"code", "name", "sort_order"}));
  EXPECT_EQ(page.headerLine(), "Mostrando 200 de 250 filas");

  const DbTablePage empty = await(inspector().readTable("brands"));
  EXPECT_TRUE(empty.rows.isEmpty());
  EXPECT_EQ(empty.columns.first(), "id");  // the declared columns when nothing came back

  // Names never come from outside the schema, so a crafted one goes nowhere.
  for (const QString& name : {QStringLiteral("nope"), QStringLiteral("cities\" --")}) {
    // The second name would close a quoted identifier and comment out the rest of the statement.
    // Both names are refused by lookup, with the name repeated in the message.
    EXPECT_EQ(failureMessageOf(inspector().readTable(name)), "Tabla desconocida: " + name);
    EXPECT_EQ(failureMessageOf(inspector().clearTable(name)), "Tabla desconocida: " + name);
  }
  // `columnsMeta` answers directly and not through an awaited result, so its failure is thrown at
  // the call.
  EXPECT_THROW(inspector().columnsMeta("nope"), Failure);
  EXPECT_EQ(count("cities"), 250);
}

TEST_F(DbInspectorTest, ColumnsCarryTheirKindKeyAndNullability) {
  const QList<DbColumnMeta> columns = inspector().columnsMeta("manual_invoices_local");
  // The search result is used without a check for the end, so the name asked for must be a column
  // of the table.
  const auto meta = [&](const QString& name) {
    return *std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.name == name; });
  };
  EXPECT_TRUE(meta("id").primaryKey);
  EXPECT_EQ(meta("folio").type, DbColType::integer);
  EXPECT_TRUE(meta("folio").nullable);
  EXPECT_FALSE(meta("dte_code").nullable);
  EXPECT_EQ(inspector().columnsMeta("brands").back().type, DbColType::dateTime);
  // Index 5 and the last position follow the declared order of `brands`; a column added to that
  // table may require changing these checks.
  EXPECT_EQ(inspector().columnsMeta("brands")[5].type, DbColType::boolean);
}

TEST_F(DbInspectorTest, AnEditIsBoundAndAnnouncedToWatchedQueries) {
  addCities(2);
  QObject context;
  QStringList seen;
  Subscription watching = database()
                              .watch<QString>({"cities"},
                                              [](db::SqliteConnection& c) {
                                                db::Statement st = c.prepare(QStringLiteral("SELECT name FROM cities WHERE code = 'c000'"));
                                                return st.step() ? st.text(0) : QString();
                                              })
                              .listen(&context, [&](const QString& name) { seen << name; }, {});
  // The first value must be in before the edit, so that the second can be put down to the edit's
  // announcement.
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));

  const DbRow identity{{"code", SqlValue(QStringLiteral("c000"))}};
  // The quotes, semicolon and comment mark come back unchanged because the value is bound; spliced
  // into the SQL text they would break the statement.
  EXPECT_EQ(await(inspector().updateRow("cities", identity, {{"name", SqlValue(QStringLiteral("O'Higgins\"; --"))}})), 1);
  ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen.last(), "O'Higgins\"; --");

  // A NULL in the identity is matched with IS NULL; a row that is gone changes nothing.
  EXPECT_EQ(await(inspector().updateRow("cities", {{"code", SqlValue(QStringLiteral("gone"))}},
                                        {{"sort_order", SqlValue(9)}})),
            0);
  EXPECT_EQ(await(inspector().updateRow("cities", {{"code", SqlValue::null()}}, {{"sort_order", SqlValue(9)}})), 0);
  // No changes is a harmless request that updates 0 rows. An empty identity, below, is a failure
  // instead, since an UPDATE without a condition would reach the whole table.
  EXPECT_EQ(await(inspector().updateRow("cities", identity, {})), 0);
  EXPECT_EQ(failureMessageOf(inspector().updateRow("cities", {}, {{"sort_order", SqlValue(9)}})),
            "Falta el identificador de fila (where vacío).");
  // Column names become part of the SQL text and cannot be bound, so they must match the schema.
  // This one would otherwise assign two columns at once.
  EXPECT_EQ(failureMessageOf(inspector().updateRow("cities", identity, {{"name = 'x', sort_order", SqlValue(1)}})),
            "Columna desconocida: cities.name = 'x', sort_order");
  // The value 9 marks the attempts above: finding none proves that those calls wrote nothing.
  EXPECT_EQ(queryOne("SELECT COUNT(*) FROM cities WHERE sort_order = 9"), "0");
}

TEST_F(DbInspectorTest, ClearingCountsFirstAndClearingAllIsOneTransaction) {
  addCities(4);
  execOn({"app_status"}, "INSERT INTO app_status (code, name, status) VALUES ('a', 'b', 'c')");
  EXPECT_EQ(await(inspector().clearTable("cities")), 4);
  EXPECT_EQ(count("cities"), 0);

  addCities(2);
  addUnsentRecords();
  const UnsentRecords unsent = await(inspector().unsentRecords());
  EXPECT_EQ(unsent.sales, 1);
  EXPECT_EQ(unsent.cashSessions, 1);
  EXPECT_EQ(unsent.total(), 2);

  // brands comes last: a refusal there undoes the tables emptied before it.
  refuseClearingBrands();
  // The refusal strikes after `cities` and `local_sales` were emptied, so their counts below are
  // back only if the whole transaction was rolled back.
  EXPECT_TRUE(failureOf(inspector().clearAllTables()).has_value());
  EXPECT_EQ(count("cities"), 2);
  EXPECT_EQ(count("local_sales"), 1);
  EXPECT_EQ(count("brands"), 1);
  execOn({}, "DROP TRIGGER refuse_brands");
  // Summed before clearing, because the tables are empty afterwards; `clearAllTables` must return
  // the same total.
  qint64 rows = 0;
  for (const auto& table : await(inspector().listTables())) rows += table.rowCount;
  EXPECT_EQ(await(inspector().clearAllTables()), rows);
  EXPECT_EQ(queryOne("SELECT (SELECT COUNT(*) FROM cities) + (SELECT COUNT(*) FROM app_status) + "
                     "(SELECT COUNT(*) FROM local_sales) + (SELECT COUNT(*) FROM local_shifts)"),
            "0");
}

class TerminalResetTest : public DevToolsFixture {
 protected:
  // Sets up one thing for each part of the reset to remove: enrolment, session, table rows and
  // preferences. The base set-up goes first because the helpers work on what it prepares.
  void SetUp() override {
    DevToolsFixture::SetUp();
    enrolTerminal("dev-1", "st-1");
    signInUser("org-1", "u-1", "Ana");
    addCities(3);
    prefs->setValue("theme_mode", "dark");
    prefs->setValue("selected_printer", "{}");
  }
  bool signedIn() { return scope.read(sessionProvider)->session().has_value(); }
  // The state loads asynchronously. While it is loading there is no value, which counts as not
  // enrolled, so tests wait for true before they run the reset.
  bool enrolled() {
    const auto& state = scope.read(deviceInfoProvider)->state();
    return state.hasValue() && state.value().has_value();
  }
};

TEST_F(TerminalResetTest, LeavesTheTerminalAsFreshlyInstalled) {
  ASSERT_TRUE(waitUntil([&] { return enrolled(); }));
  ASSERT_TRUE(signedIn());
  EXPECT_FALSE(failureOf(scope.read(terminalResetProvider)->run()));
  EXPECT_EQ(count("cities"), 0);
  EXPECT_EQ(count("device_info_local"), 0);
  EXPECT_FALSE(signedIn());
  EXPECT_FALSE(enrolled());
  EXPECT_TRUE(prefs->keys().isEmpty());
  // The in-memory keys could be empty while the file still holds them, so the stored copy is
  // checked separately.
  EXPECT_FALSE(prefs->valueOnDisk("theme_mode").isValid());
  EXPECT_TRUE(prefs->operations.endsWith("clear"));
}

TEST_F(TerminalResetTest, StopsAtTheFirstFailureKeepingWhatWasDone) {
  ASSERT_TRUE(waitUntil([&] { return enrolled(); }));
  // The tables cannot be emptied: nothing after that runs.
  refuseClearingBrands();
  // Emptying the tables is the first step, so its failure leaves rows, session, enrolment and
  // preferences as they were.
  EXPECT_TRUE(failureOf(scope.read(terminalResetProvider)->run()).has_value());
  EXPECT_EQ(count("cities"), 3);
  EXPECT_TRUE(signedIn());
  EXPECT_TRUE(enrolled());
  EXPECT_EQ(prefs->string("theme_mode"), "dark");
  execOn({}, "DROP TRIGGER refuse_brands");

  // The preference file cannot be written: everything before it stays done.
  prefs->failWrites = true;
  // With the trigger gone the second run gets through the tables, the session and the enrolment,
  // and fails at the preferences, the last step. Nothing done before is restored.
  EXPECT_EQ(failureMessageOf(scope.read(terminalResetProvider)->run()),
            "No se pudieron borrar las preferencias de este programa.");
  EXPECT_EQ(count("cities"), 0);
  EXPECT_FALSE(signedIn());
  EXPECT_FALSE(enrolled());
}

}  // namespace
}  // namespace morvia::test
