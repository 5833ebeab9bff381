// The inspector's rules without a database: how typed fields become stored values,
// which columns count as changed, the UPDATE it builds, and the texts of the log viewer
// and the updater page.
#include "features/dev_tools/domain/db_inspector_model.h"
#include "features/dev_tools/domain/support_texts.h"
#include "features/updates/presentation/providers/startup_update_state.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

using db::SqlValue;

// A column is required and not a key unless the call says otherwise. The name goes through
// fromLatin1, so an accented name must not be passed here as UTF-8.
DbColumnMeta column(const char* name, DbColType type, bool nullable = false, bool key = false) {
  return {QString::fromLatin1(name), type, nullable, key};
}

// Each row sends one typed text through parseField and expects either a value or an error. Empty
// input depends on nullability: a nullable column gives NULL, while a required one gives the zero
// of its kind, which is 0, 0.0 or an empty string. Blanks around an integer or a date are dropped,
// so " -42 " gives -42, but a text column keeps them.
TEST(DevToolsRules, FieldsParseByKindAndNullability) {
  struct Case {
    DbColType type;
    bool nullable;
    QString text;
    SqlValue expected;
    QString error;
  };
  const QList<Case> cases{
      {DbColType::integer, true, "", SqlValue::null(), {}},
      {DbColType::integer, false, "  ", SqlValue(0), {}},
      {DbColType::integer, false, " -42 ", SqlValue(-42), {}},
      {DbColType::integer, false, "4-2", {}, "Entero inválido"},
      {DbColType::real, true, "", SqlValue::null(), {}},
      {DbColType::real, false, "", SqlValue(0.0), {}},
      {DbColType::real, false, "-1.5", SqlValue(-1.5), {}},
      {DbColType::real, false, "1.2.3", {}, "Número inválido"},
      {DbColType::text, true, "", SqlValue::null(), {}},
      {DbColType::text, false, "", SqlValue(QString()), {}},
      {DbColType::text, false, "  con blancos ", SqlValue(QStringLiteral("  con blancos ")), {}},
      // Date columns hold whole seconds: only integers reach them.
      {DbColType::dateTime, true, "", SqlValue::null(), {}},
      {DbColType::dateTime, false, "", SqlValue(0), {}},
      {DbColType::dateTime, false, " -1700000000 ", SqlValue(-1700000000), {}},
      {DbColType::dateTime, false, "2026-03-05", {}, "Fecha inválida: segundos enteros"},
  };
  for (const Case& c : cases) {
    // The quotes around the text make blank and empty inputs readable in a failure.
    SCOPED_TRACE((dbColTypeName(c.type) + QStringLiteral(" '") + c.text + QStringLiteral("'")).toStdString());
    const ParsedField parsed = parseField(column("c", c.type, c.nullable), c.text);
    EXPECT_EQ(parsed.error, c.error);
    // Rows that expect an error leave the expected value at its default, so the value is compared
    // only when parsing should succeed.
    if (c.error.isEmpty()) {
      EXPECT_EQ(parsed.value.type(), c.expected.type());
      EXPECT_TRUE(parsed.value == c.expected);
    }
  }
}

// asBool has three answers. NULL and real numbers give no answer, an integer is true unless it is
// 0, and text is true for "TRUE" or "1" but false for "yes".
TEST(DevToolsRules, StoredValuesReadAsSwitchesAndCellTexts) {
  EXPECT_EQ(asBool(SqlValue::null()), std::nullopt);
  EXPECT_EQ(asBool(SqlValue(0)), false);
  EXPECT_EQ(asBool(SqlValue(7)), true);
  EXPECT_EQ(asBool(SqlValue(QStringLiteral("TRUE"))), true);
  EXPECT_EQ(asBool(SqlValue(QStringLiteral("1"))), true);
  EXPECT_EQ(asBool(SqlValue(QStringLiteral("yes"))), false);
  EXPECT_EQ(asBool(SqlValue(1.0)), std::nullopt);
  // NULL reads differently in the two places: the grid spells it out, while the edit field stays
  // empty, which parses back to NULL in a nullable column.
  EXPECT_EQ(cellText(SqlValue::null()), "NULL");
  EXPECT_EQ(fieldText(SqlValue::null()), "");
  EXPECT_EQ(cellText(SqlValue(19.0)), "19.0");
  EXPECT_EQ(fieldLabel(column("id", DbColType::text, false, true)), "id  ·  text  · PK");
  EXPECT_EQ(fieldLabel(column("folio", DbColType::integer, true)), "folio  ·  integer  · nullable");
}

TEST(DevToolsRules, OnlyChangedEditableColumnsAreWritten) {
  const QList<DbColumnMeta> columns{column("id", DbColType::text, false, true), column("qty", DbColType::integer),
                                    column("price", DbColType::real), column("note", DbColType::text, true),
                                    column("active", DbColType::boolean), column("flag", DbColType::boolean, true)};
  const DbRow stored{{"id", SqlValue(QStringLiteral("a\"1"))}, {"qty", SqlValue(3)},
                     {"price", SqlValue(19)},  // an integer in a real column
                     {"note", SqlValue(QString())}, {"active", SqlValue(1)}, {"flag", SqlValue::null()}};
  // Builds the edits of a form nobody touched: boolean columns go to switches and the rest to
  // texts, both filled from the stored row. A switch cannot show NULL, so it falls back to off.
  RowEdits untouched;
  for (const auto& c : columns)
    if (c.type == DbColType::boolean)
      untouched.switches.insert(c.name, asBool(valueIn(stored, c.name)).value_or(false));
    else
      untouched.texts.insert(c.name, fieldText(valueIn(stored, c.name)));
  // Left alone, only the unreadable switch (NULL) is written, as the off it shows.
  EXPECT_EQ(changedColumns(columns, stored, untouched), (DbRow{{"flag", SqlValue(0)}}));

  // Starts from the untouched form, so any further difference in the result comes from the edits
  // below.
  RowEdits edited = untouched;
  edited.switches["flag"] = false;
  edited.texts["id"] = "changed";  // a key is never written
  edited.texts["qty"] = "";         // not nullable: 0
  edited.texts["price"] = "19.0";   // the same number
  edited.texts["note"] = " x ";
  edited.switches["active"] = false;
  // Of the six columns four are written. The id is left out as a key, and the price because 19.0
  // equals the stored integer 19. The flag is written although its switch did not move, since 0
  // differs from NULL.
  EXPECT_EQ(changedColumns(columns, stored, edited),
            (DbRow{{"qty", SqlValue(0)}, {"note", SqlValue(QStringLiteral(" x "))}, {"active", SqlValue(0)},
                   {"flag", SqlValue(0)}}));

  EXPECT_EQ(rowIdentity(columns, stored), (DbRow{{"id", SqlValue(QStringLiteral("a\"1"))}}));
  // Without a key the whole row picks it out, NULLs included.
  QList<DbColumnMeta> keyless = columns;
  // The key mark is removed on a copy of the list, so the columns used above keep theirs.
  keyless[0].primaryKey = false;
  EXPECT_EQ(rowIdentity(keyless, stored).size(), stored.size());
}

// Table and column names are wrapped in double quotes, with an inner quote doubled, and values
// travel as arguments instead of SQL text. NULL is the exception and is spelled out: "= NULL"
// assigns it in SET, but WHERE needs IS NULL because a comparison with NULL matches no row.
TEST(DevToolsRules, UpdateQuotesNamesAndBindsEveryValue) {
  const BoundStatement st =
      updateStatement(QStringLiteral("we\"ird"),
                      DbRow{{"k\"ey", SqlValue(QStringLiteral("1'; DROP TABLE x;--"))}, {"gone", SqlValue::null()}},
                      DbRow{{"name", SqlValue(QStringLiteral("O'Higgins"))}, {"note", SqlValue::null()}});
  EXPECT_EQ(st.sql, R"(UPDATE "we""ird" SET "name" = ?, "note" = NULL WHERE "k""ey" = ? AND "gone" IS NULL)");
  // Four values go in and two are NULL, so two arguments remain. They follow the placeholders, SET
  // before WHERE; swapping them would filter by the new value.
  ASSERT_EQ(st.args.size(), 2);
  EXPECT_EQ(st.args[0].text(), "O'Higgins");
  EXPECT_EQ(st.args[1].text(), "1'; DROP TABLE x;--");
}

TEST(DevToolsRules, TableHeaderAndUnsentWarning) {
  // The header names both counts only while the page holds fewer rows than the table; at 200 of
  // 200 the total is dropped.
  DbTablePage page;
  page.rows.resize(200);
  page.total = 250;
  EXPECT_EQ(page.headerLine(), "Mostrando 200 de 250 filas");
  page.total = 200;
  EXPECT_EQ(page.headerLine(), "200 filas");

  EXPECT_EQ(UnsentRecords{}.warning(), "");
  // A kind with a count of zero is left out, here the second, and each noun agrees with its own
  // count: "1 venta" but "3 movimientos".
  EXPECT_EQ((UnsentRecords{1, 0, 3, 2}.warning()),
            "Se perderán registros que aún no llegan al servidor: 1 venta, 3 movimientos de caja, 2 documentos "
            "tributarios.");
}

TEST(DevToolsRules, TheLogShowsItsLastFourHundredLines) {
  QStringList lines;
  for (int i = 1; i <= 1000; ++i) lines << QStringLiteral("línea %1").arg(i);
  const QString shown = lastLogLines(lines.join('\n'));
  // Of 1000 lines the last 400 run from 601 to 1000, joined by 399 line feeds.
  EXPECT_TRUE(shown.startsWith("línea 601\n"));
  EXPECT_TRUE(shown.endsWith("\nlínea 1000"));
  EXPECT_EQ(shown.count('\n'), 399);
  // A closing line feed leaves an empty last line, which counts.
  const QString closed = lastLogLines(lines.join('\n') + '\n');
  // The closing feed makes 1001 pieces, so the last 400 start one line later, at 602.
  EXPECT_TRUE(closed.startsWith("línea 602\n"));
  EXPECT_TRUE(closed.endsWith("línea 1000\n"));
  EXPECT_EQ(lastLogLines(QString()), "");
}

TEST(DevToolsRules, UpdaterTexts) {
  const QList<std::pair<StartupUpdateState, QString>> startup{
      {StartupUpdateState::checking(), "Consultando el canal…"},
      {StartupUpdateState::verifying("firma del índice"), "Verificando: firma del índice…"},
      {StartupUpdateState::downloading("1.2.0", 40), "Descargando 1.2.0…"},
      {StartupUpdateState::installing("1.2.0"), "Instalando 1.2.0…"},
      {StartupUpdateState::passthrough(), "Se entró a la app sin actualizar (no había nada que aplicar)."},
      {StartupUpdateState::passthrough("sin red"), "Se entró a la app sin actualizar. Falló: sin red"},
  };
  // The download text leaves out the progress, so 40 does not appear in it.
  for (const auto& [state, text] : startup) EXPECT_EQ(describeStartup(state), text);

  // An empty key list gives a reason for updates being off, and a single key is enough to remove
  // it.
  EXPECT_TRUE(whyUpdatesDisabled({}).has_value());
  EXPECT_FALSE(whyUpdatesDisabled({"k1"}).has_value());
  // The two hashes are compared without regard to case, so ABCDEF matches abcdef.
  EXPECT_EQ(manual_check::offered("1.2.0", "k1", "ABCDEF", "abcdef"),
            "Disponible 1.2.0, firma verificada con la clave \"k1\". Se aplicaría en el próximo arranque.");
  // These hashes differ in their last letter, so the text shows both as they came, without
  // changing case.
  EXPECT_EQ(manual_check::offered("1.2.0", "k1", "ABC", "abd"),
            "Disponible 1.2.0, pero el sha256 firmado no coincide con el del canal. No se aplicaría.\n"
            "  firmado: ABC\n  canal  : abd");
}

}  // namespace
}  // namespace morvia::test
