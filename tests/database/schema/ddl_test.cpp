// The schema text: exact CREATE TABLE and ADD COLUMN statements, default literals,
// creation of all 26 tables in a real file, and the registry's order.
#include "schema_test_db.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace morvia::db;
using morvia::db::test::TestDb;

namespace {

// One expected CREATE TABLE statement. The table field is the SQL name that tableNamed looks up,
// and expected is the whole statement down to the closing semicolon, so spacing, quoting and the
// order of columns all count in the comparison.
struct StatementCase {
  const char* table;
  const char* expected;
};

// The compiler joins adjacent raw strings with nothing between them, so the space before a closing
// )" belongs to the expected SQL and must survive re-wrapping. The cases are picked for their
// clauses: products has the UNIQUE keys and nullable columns, product_pack_items a composite
// primary key, promotion_rules a REFERENCES clause, and price_list_items a boolean CHECK without a
// default. Where a column has both, DEFAULT comes before CHECK, and the parent table in REFERENCES
// is not quoted.
const StatementCase kCreateStatements[] = {
    {"app_status",
     R"(CREATE TABLE IF NOT EXISTS "app_status" ("code" TEXT NOT NULL, "name" TEXT NOT NULL, "status" TEXT NOT NULL, PRIMARY KEY ("code"));)"},
    {"parameters",
     R"(CREATE TABLE IF NOT EXISTS "parameters" ("id" INTEGER NOT NULL DEFAULT 1, "default_lease_size" INTEGER NOT NULL DEFAULT 100, )"
     R"("blind_cash_count" INTEGER NOT NULL DEFAULT 1 CHECK ("blind_cash_count" IN (0, 1)), "commitment_notify_days_before" INTEGER NOT NULL DEFAULT 3, )"
     R"("require_open_shift" INTEGER NOT NULL DEFAULT 0 CHECK ("require_open_shift" IN (0, 1)), PRIMARY KEY ("id"));)"},
    {"products",
     R"(CREATE TABLE IF NOT EXISTS "products" ("id" TEXT NOT NULL, "org_id" TEXT NOT NULL, "sku" TEXT NOT NULL, "name" TEXT NOT NULL, )"
     R"("barcode" TEXT NULL, "brand_id" TEXT NULL, "unit_price_cents" INTEGER NOT NULL, "net_price_cents" INTEGER NOT NULL DEFAULT 0, )"
     R"("cost_cents" INTEGER NOT NULL DEFAULT 0, "tax_rate_pct" REAL NOT NULL DEFAULT 19.0, )"
     R"("is_tax_exempt" INTEGER NOT NULL DEFAULT 0 CHECK ("is_tax_exempt" IN (0, 1)), "is_pack" INTEGER NOT NULL DEFAULT 0 CHECK ("is_pack" IN (0, 1)), )"
     R"("sale_type" TEXT NOT NULL DEFAULT 'unit', "price_unit" TEXT NOT NULL DEFAULT 'unit', "stock_unit" TEXT NOT NULL DEFAULT 'unit', )"
     R"("sale_unit" TEXT NOT NULL DEFAULT 'unit', "scale_plu" TEXT NULL, "is_pinned" INTEGER NOT NULL DEFAULT 0 CHECK ("is_pinned" IN (0, 1)), )"
     R"("min_sale_qty" REAL NULL, "category_id" TEXT NULL, "category_name" TEXT NULL, "category_path" TEXT NULL, "category_slug" TEXT NULL, )"
     R"("image_path" TEXT NULL, "search_name" TEXT NOT NULL DEFAULT '', "search_text" TEXT NOT NULL DEFAULT '', )"
     R"("active" INTEGER NOT NULL DEFAULT 1 CHECK ("active" IN (0, 1)), "created_at" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, )"
     R"(PRIMARY KEY ("id"), UNIQUE ("org_id", "sku"), UNIQUE ("org_id", "barcode"));)"},
    {"product_pack_items",
     R"(CREATE TABLE IF NOT EXISTS "product_pack_items" ("pack_product_id" TEXT NOT NULL, "component_product_id" TEXT NOT NULL, )"
     R"("quantity" REAL NOT NULL, PRIMARY KEY ("pack_product_id", "component_product_id"));)"},
    {"promotion_rules",
     R"(CREATE TABLE IF NOT EXISTS "promotion_rules" ("id" TEXT NOT NULL, "promotion_id" TEXT NOT NULL REFERENCES promotions (id), )"
     R"("rule_type" TEXT NOT NULL, "days" TEXT NOT NULL DEFAULT '', "time_from" TEXT NOT NULL DEFAULT '', "time_to" TEXT NOT NULL DEFAULT '', )"
     R"("min_subtotal_cents" INTEGER NOT NULL DEFAULT 0, "min_quantity" REAL NOT NULL DEFAULT 0.0, "tags" TEXT NOT NULL DEFAULT '', )"
     R"("ids" TEXT NOT NULL DEFAULT '', PRIMARY KEY ("id"));)"},
    {"local_sale_promotion_items",
     R"(CREATE TABLE IF NOT EXISTS "local_sale_promotion_items" ("id" TEXT NOT NULL, )"
     R"("sale_promotion_id" TEXT NOT NULL REFERENCES local_sale_promotions (id), "sale_item_id" TEXT NOT NULL REFERENCES local_sale_items (id), )"
     R"("discount_cents" INTEGER NOT NULL, "free_qty" REAL NOT NULL DEFAULT 0.0, PRIMARY KEY ("id"));)"},
    {"price_list_items",
     R"(CREATE TABLE IF NOT EXISTS "price_list_items" ("org_id" TEXT NOT NULL, "kind" TEXT NOT NULL, "item_id" TEXT NOT NULL, )"
     R"("price_list_id" TEXT NOT NULL, "unit_price_cents" INTEGER NOT NULL, "net_price_cents" INTEGER NOT NULL, )"
     R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "updated_at" INTEGER NOT NULL, PRIMARY KEY ("org_id", "kind", "item_id"));)"},
};

// Scans the registry in order and compares the declared SQL name exactly, case included. It
// returns the registry's own descriptor and not a copy, so the reference is to be used while db is
// alive.
const TableDescriptor& tableNamed(const AppDatabaseBase& db, std::string_view name) {
  for (const TableDescriptor* t : db.allTables())
    if (t->tableDecl().sqlName == name) return *t;
  // A reference has no null to return for an unknown name. The exception makes GoogleTest fail the
  // running test, so a misspelt name in a case table cannot pass unnoticed, though the cases after
  // it do not run.
  throw std::runtime_error("no such table");
}

// Pins the generated text itself; nothing is executed here.
// CreatesAll26TablesInCreationOrderInAnEmptyFile runs the schema in SQLite and covers the tables
// that have no literal statement above.
TEST(SchemaDdl, CreateStatementsAreExact) {
  AppDatabaseBase db;
  for (const auto& c : kCreateStatements) {
    // Names the table in a failure message, which would otherwise come from the same source line
    // for each case.
    SCOPED_TRACE(c.table);
    EXPECT_EQ(tableNamed(db, c.table).createTableStatement(), QString::fromUtf8(c.expected));
  }
}

// An added column must be declared just as it would be inside CREATE TABLE. Compare sale_type,
// min_sale_qty and their type, nullability and default here with the products statement above.
// Only the text is checked; no ALTER TABLE is run.
TEST(SchemaDdl, AddColumnStatementsUseTheColumnDeclaration) {
  AppDatabaseBase db;
  // Holds a reference to a descriptor obtained from db, which is why db is declared before the
  // cases.
  struct Case {
    const TableDescriptor& table;
    const char* column;
    const char* expected;
  };
  // Each case brings a different form of declaration: a text default, a nullable column, a real
  // default that keeps its decimal point, a boolean with both default and CHECK, a JSON text
  // default, and a reference without a default.
  const Case cases[] = {
      {db.products(), "sale_type", R"(ALTER TABLE "products" ADD COLUMN "sale_type" TEXT NOT NULL DEFAULT 'unit';)"},
      {db.products(), "min_sale_qty", R"(ALTER TABLE "products" ADD COLUMN "min_sale_qty" REAL NULL;)"},
      {db.promotionTargets(), "min_qty", R"(ALTER TABLE "promotion_targets" ADD COLUMN "min_qty" REAL NOT NULL DEFAULT 0.0;)"},
      {db.customers(), "active",
       R"(ALTER TABLE "customers" ADD COLUMN "active" INTEGER NOT NULL DEFAULT 1 CHECK ("active" IN (0, 1));)"},
      {db.manualInvoicesLocal(), "detalle_json",
       R"(ALTER TABLE "manual_invoices_local" ADD COLUMN "detalle_json" TEXT NOT NULL DEFAULT '[]';)"},
      {db.localCashMovements(), "shift_local_id",
       R"(ALTER TABLE "local_cash_movements" ADD COLUMN "shift_local_id" TEXT NOT NULL REFERENCES local_shifts (id);)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    const ColumnDef* column = c.table.columnNamed(c.column);
    // columnNamed reports an unknown column with a null pointer, and the next line dereferences
    // it, so this has to be an ASSERT and not an EXPECT.
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(c.table.addColumnStatement(*column), QString::fromUtf8(c.expected));
  }
}

// The C++ type of the value decides the literal: booleans become 1 or 0, integers plain digits,
// reals keep a decimal point even when whole, and text is put in single quotes with inner quotes
// doubled.
TEST(SchemaDdl, DefaultLiteralsFollowOneRule) {
  struct Case {
    DefaultValue value;
    const char* literal;
  };
  // Two worked cases: 19.0 must come out as 19.0 and not 19, which would read as an integer
  // literal. A text of two single quotes has each one doubled, making four, and the enclosing pair
  // brings it to six.
  const Case cases[] = {
      {DefaultValue::of(true), "1"},           {DefaultValue::of(false), "0"},
      {DefaultValue::of(100), "100"},          {DefaultValue::of(-3), "-3"},
      {DefaultValue::of(19.0), "19.0"},        {DefaultValue::of(0.0), "0.0"},
      {DefaultValue::of(0.1), "0.1"},          {DefaultValue::of(2.5), "2.5"},
      {DefaultValue::of(""), "''"},            {DefaultValue::of("unit"), "'unit'"},
      {DefaultValue::of("it's"), "'it''s'"},   {DefaultValue::of("''"), "''''''"},
  };
  for (const auto& c : cases) EXPECT_EQ(defaultLiteral(c.value), QString::fromUtf8(c.literal));
}

// What SQLite keeps of a CREATE TABLE statement.
QString storedForm(QString statement) {
  // SQLite saves the statement's text in sqlite_master but drops IF NOT EXISTS, while keeping the
  // rest as it was written. Removing the same words lets the two texts be compared character by
  // character.
  statement.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
  // Cuts the last character without looking at it, so the statement must end in exactly one
  // semicolon with nothing after it. For example, a statement ending in ("id")); is left ending in
  // ("id")).
  statement.chop(1);  // the final ";"
  return statement;
}

// Compares in both directions: a default that is added, changed or removed in the schema fails
// until this list agrees. Keys have the form table.column. The map sorts them, so their order here
// is free, which is why local_sales.outcome_shown can stand among the sii_dte_local entries. A key
// written twice would keep just one of its values, without any error.
TEST(SchemaDdl, EveryDefaultOfTheSchema) {
  // Every column with a default, with its literal; every other NOT NULL column is
  // required on insert (integrity_test.cpp) and the rest are nullable.
  const std::map<std::string, std::string> expected = {
      {"products.net_price_cents", "0"}, {"products.cost_cents", "0"}, {"products.tax_rate_pct", "19.0"},
      {"products.is_tax_exempt", "0"}, {"products.is_pack", "0"}, {"products.sale_type", "'unit'"},
      {"products.price_unit", "'unit'"}, {"products.stock_unit", "'unit'"}, {"products.sale_unit", "'unit'"},
      {"products.is_pinned", "0"}, {"products.search_name", "''"}, {"products.search_text", "''"},
      {"products.active", "1"},
      {"promotions.reward_pct", "0.0"}, {"promotions.reward_max_discount_cents", "0"},
      {"promotions.reward_amount_cents", "0"}, {"promotions.reward_per", "'sale'"}, {"promotions.reward_buy", "0"},
      {"promotions.reward_pay", "0"}, {"promotions.reward_bundle_price_cents", "0"}, {"promotions.priority", "0"},
      {"promotions.exclusive", "0"}, {"promotions.valid_from", "''"}, {"promotions.valid_to", "''"},
      {"promotions.active", "1"},
      {"promotion_rules.days", "''"}, {"promotion_rules.time_from", "''"}, {"promotion_rules.time_to", "''"},
      {"promotion_rules.min_subtotal_cents", "0"}, {"promotion_rules.min_quantity", "0.0"},
      {"promotion_rules.tags", "''"}, {"promotion_rules.ids", "''"},
      {"promotion_targets.group_no", "0"}, {"promotion_targets.mode", "'include'"},
      {"promotion_targets.min_qty", "0.0"}, {"promotion_targets.match_ids", "''"},
      {"local_sales.status", "'active'"}, {"local_sales.total_cents", "0"}, {"local_sales.total_net_cents", "0"},
      {"local_sales.total_exempt_cents", "0"}, {"local_sales.tax_cents", "0"}, {"local_sales.discount_cents", "0"},
      {"local_sales.doc_type", "'boleta_afecta'"}, {"local_sales.sync_status", "'pending'"},
      {"local_sale_items.quantity", "1"}, {"local_sale_items.manual_discount_cents", "0"},
      {"local_sale_items.promo_discount_cents", "0"}, {"local_sale_items.is_tax_exempt", "0"},
      {"local_sale_promotion_items.free_qty", "0.0"},
      {"sii_folio_leases.active", "1"}, {"sii_folio_leases.environment", "'production'"},
      {"sii_emisor_config.rut_emisor", "''"}, {"sii_emisor_config.razon_social", "''"},
      {"sii_emisor_config.giro_emis", "''"}, {"sii_emisor_config.acteco_code", "''"},
      {"sii_emisor_config.dir_origen", "''"}, {"sii_emisor_config.cmna_origen", "''"},
      {"sii_emisor_config.ciudad_origen", "''"}, {"sii_emisor_config.cdg_sii_sucur", "''"},
      {"sii_emisor_config.fono", "''"}, {"sii_emisor_config.email", "''"}, {"sii_emisor_config.tax_rate_pct", "19.0"},
      {"sii_emisor_config.nro_resol", "0"}, {"sii_emisor_config.fch_resol", "''"}, {"sii_emisor_config.sells", "''"},
      {"sii_emisor_config.scale_encoding", "''"}, {"sii_emisor_config.pos_layout", "''"},
      {"sii_emisor_config.cert_material_enc", "''"}, {"sii_emisor_config.cert_holder_name", "''"},
      {"sii_emisor_config.cert_holder_rut", "''"},
      {"sii_dte_local.dte_code", "39"}, {"sii_dte_local.status", "'pending'"}, {"sii_dte_local.reported", "0"},
      {"sii_dte_local.refusals", "0"}, {"sii_dte_local.xml_saved", "0"}, {"local_sales.outcome_shown", "0"},
      {"device_info_local.store_name", "''"}, {"device_info_local.store_address", "''"},
      {"device_info_local.active", "1"}, {"device_info_local.os", "''"},
      {"device_info_local.environment", "'production'"},
      {"parameters.id", "1"}, {"parameters.default_lease_size", "100"}, {"parameters.blind_cash_count", "1"},
      {"parameters.commitment_notify_days_before", "3"}, {"parameters.require_open_shift", "0"},
      {"payment_kinds.requires_reference", "0"}, {"payment_kinds.requires_change", "0"},
      {"payment_kinds.allows_partial", "1"}, {"payment_kinds.is_cash_equivalent", "0"},
      {"local_payments.change_cents", "0"},
      {"services.net_price_cents", "0"}, {"services.tax_rate_pct", "19.0"}, {"services.pricing_mode", "'fixed'"},
      {"services.search_name", "''"}, {"services.search_text", "''"}, {"services.active", "1"},
      {"cities.sort_order", "0"},
      {"manual_invoices_local.dte_code", "33"}, {"manual_invoices_local.environment", "'production'"},
      {"manual_invoices_local.giro", "''"}, {"manual_invoices_local.direccion", "''"},
      {"manual_invoices_local.comuna", "''"}, {"manual_invoices_local.ciudad", "''"},
      {"manual_invoices_local.fma_pago", "1"}, {"manual_invoices_local.detalle_json", "'[]'"},
      {"manual_invoices_local.referencias_json", "'[]'"}, {"manual_invoices_local.detalle_product_ids_json", "'[]'"},
      {"manual_invoices_local.status", "'pending'"}, {"manual_invoices_local.reported", "0"},
      {"manual_invoices_local.refusals", "0"}, {"manual_invoices_local.mnt_bruto", "0"},
      {"local_shifts.cashier_name", "''"}, {"local_shifts.opening_cash_cents", "0"},
      {"customers.client_type", "'person'"}, {"customers.tags", "''"}, {"customers.active", "1"},
      {"brands.search_name", "''"}, {"brands.active", "1"},
  };
  AppDatabaseBase db;
  // Collects what the descriptors declare. Columns whose defaultLiteral is empty are left out, so
  // a column without a default that is listed above also shows up as a difference.
  std::map<std::string, std::string> declared;
  for (const TableDescriptor* t : db.allTables())
    for (const ColumnDef& c : t->columns())
      if (const auto literal = c.defaultLiteral())
        declared[t->actualTableName().toStdString() + "." + c.name().toStdString()] = literal->toStdString();
  EXPECT_EQ(declared, expected);
}

// Runs the schema in a real database and reads it back, so the statements are shown to be accepted
// by SQLite as well as to have the intended text.
TEST(SchemaDdl, CreatesAll26TablesInCreationOrderInAnEmptyFile) {
  AppDatabaseBase registry;
  TestDb db;
  db.createSchema(registry);

  // Tables get their rows in sqlite_master as they are created, so ordering by rowid gives the
  // order of creation. The filter on type leaves out the indexes SQLite adds by itself for keys,
  // such as those behind the two UNIQUE clauses of products.
  const auto stored = db.rows(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
  const auto tables = registry.allTables();
  // Stops on a short result, because the loop below reads stored by position.
  ASSERT_EQ(stored.size(), 26u);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    SCOPED_TRACE(tables[i]->actualTableName().toStdString());
    EXPECT_EQ(stored[i].value("name").text(), tables[i]->actualTableName());
    EXPECT_EQ(stored[i].value("sql").text(), storedForm(tables[i]->createTableStatement()));
  }

  // A second creation in the same file does nothing.
  EXPECT_NO_THROW(db.createSchema(registry));
  // The count is unchanged because IF NOT EXISTS skips a table that is already there; a plain
  // CREATE TABLE would fail on the second pass.
  EXPECT_EQ(db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")).size(), 26u);
}

TEST(SchemaDdl, TablesHaveTheirColumnCountsAndKeys) {
  AppDatabaseBase db;
  // The order matters: entries are matched with allTables by position, so a new table has to be
  // inserted here at its place in the creation order, and a new column raises its table's count.
  const std::pair<const char*, std::size_t> expected[] = {
      {"products", 29}, {"product_pack_items", 3}, {"promotions", 19}, {"promotion_rules", 10},
      {"promotion_targets", 8}, {"local_sales", 19}, {"local_sale_promotions", 7}, {"local_sale_items", 18},
      {"local_sale_promotion_items", 5}, {"app_status", 3}, {"sii_folio_leases", 9}, {"sii_emisor_config", 23},
      {"sii_dte_local", 12}, {"device_info_local", 11}, {"parameters", 5}, {"payment_kinds", 7},
      {"local_payments", 7}, {"services", 18}, {"cities", 3}, {"manual_invoices_local", 25}, {"acteco", 2},
      {"local_shifts", 18}, {"local_cash_movements", 10}, {"customers", 18}, {"price_list_items", 8}, {"brands", 7}};
  const auto tables = db.allTables();
  // The loop indexes expected with positions from tables, so unequal sizes must end the test
  // before it.
  ASSERT_EQ(tables.size(), std::size(expected));
  for (std::size_t i = 0; i < tables.size(); ++i) {
    EXPECT_EQ(tables[i]->actualTableName(), QString::fromLatin1(expected[i].first));
    EXPECT_EQ(tables[i]->columns().size(), expected[i].second) << expected[i].first;
  }

  // Turns a key into its column names in key order, so the comparisons below also fail when the
  // columns of a composite key are swapped.
  auto names = [](const std::vector<const ColumnDef*>& key) {
    QStringList out;
    for (const ColumnDef* c : key) out << c->name();
    return out;
  };
  EXPECT_EQ(names(db.appStatus().primaryKey()), QStringList{"code"});
  EXPECT_EQ(names(db.acteco().primaryKey()), QStringList{"codigo"});
  EXPECT_EQ(names(db.siiEmisorConfig().primaryKey()), QStringList{"org_id"});
  EXPECT_EQ(names(db.siiDteLocal().primaryKey()), QStringList{"sale_local_id"});
  EXPECT_EQ(names(db.productPackItems().primaryKey()), (QStringList{"pack_product_id", "component_product_id"}));
  EXPECT_EQ(names(db.priceListItems().primaryKey()), (QStringList{"org_id", "kind", "item_id"}));
  // Guards the two index accesses below. The keys are expected in the order in which they appear
  // in the CREATE TABLE text.
  ASSERT_EQ(db.products().uniqueKeys().size(), 2u);
  EXPECT_EQ(names(db.products().uniqueKeys()[0]), (QStringList{"org_id", "sku"}));
  // The barcode is nullable, and SQLite treats NULLs as distinct in a UNIQUE key, so one
  // organisation may hold many products without a barcode.
  EXPECT_EQ(names(db.products().uniqueKeys()[1]), (QStringList{"org_id", "barcode"}));
  for (const TableDescriptor* t : tables) {
    // Comparing addresses works because allTables lists the same descriptor object that products()
    // returns.
    if (t == &db.products()) continue;
    EXPECT_TRUE(t->uniqueKeys().empty()) << t->actualTableName().toStdString();
  }
}

TEST(SchemaDdl, TheEightForeignKeysPointToEarlierTables) {
  AppDatabaseBase db;
  std::set<QString> created;
  QStringList foreignKeys;
  for (const TableDescriptor* t : db.allTables()) {
    for (const ColumnDef& c : t->columns()) {
      if (c.decl().references.empty()) continue;
      foreignKeys << t->actualTableName() + QLatin1Char('.') + c.name();
      // The referenced name is passed with its length, so the conversion does not depend on a
      // terminating zero.
      EXPECT_TRUE(created.count(QString::fromLatin1(c.decl().references.data(), c.decl().references.size())))
          << c.name().toStdString();
    }
    // Added only after the table's columns were checked, so a table that refers to itself would
    // fail just like one that refers to a later table.
    created.insert(t->actualTableName());
  }
  // Also fixes the full set of references, in the order of the walk, so a new or dropped one fails
  // here even when its parent is created earlier.
  EXPECT_EQ(foreignKeys, (QStringList{"promotion_rules.promotion_id", "promotion_targets.promotion_id",
                                      "local_sale_promotions.sale_id", "local_sale_items.sale_id",
                                      "local_sale_promotion_items.sale_promotion_id",
                                      "local_sale_promotion_items.sale_item_id", "local_payments.sale_id",
                                      "local_cash_movements.shift_local_id"}));
}

// Checks that SQLite enforces the generated CHECK clauses, beyond their text being right.
TEST(SchemaDdl, BooleanCheckRefusesTwo) {
  AppDatabaseBase registry;
  TestDb db;
  db.createSchema(registry);
  // The expected value is an extended result code, which tells a failed CHECK from other
  // constraint failures. The columns not named here have defaults, so the value 2 is the only
  // thing to refuse.
  EXPECT_EQ(db.run(QStringLiteral("INSERT INTO parameters (id, blind_cash_count) VALUES (1, 2)")), SQLITE_CONSTRAINT_CHECK);
  // A valid insert, showing that run reports success when no constraint is broken.
  EXPECT_EQ(db.run(QStringLiteral("INSERT INTO acteco (codigo, descripcion) VALUES ('1', 'x')")), SQLITE_OK);
  // Supplies sale_local_id and created_at because SQLite tests NOT NULL before CHECK; leaving out
  // a required column would give a different code and hide the check on reported.
  EXPECT_EQ(db.run(QStringLiteral("INSERT INTO sii_dte_local (sale_local_id, created_at, reported) VALUES ('s', 0, 2)")),
            SQLITE_CONSTRAINT_CHECK);
  EXPECT_EQ(db.count(QStringLiteral("parameters")), 0);
  EXPECT_EQ(db.count(QStringLiteral("sii_dte_local")), 0);
  // References are documentation only: a child may name a parent that does not exist,
  // and tables empty in creation order even though parents go first.
  EXPECT_EQ(db.run(QStringLiteral("INSERT INTO local_payments (id, sale_id, method, amount_cents, created_at) "
                                  "VALUES ('p', 'no-such-sale', 'cash', 100, 0)")),
            SQLITE_OK);
  for (const TableDescriptor* t : registry.allTables())
    EXPECT_EQ(db.exec(QStringLiteral("DELETE FROM \"%1\"").arg(t->actualTableName())), SQLITE_OK);
}

// Descriptors are compared by address throughout: asking again must give the same objects, not
// equal copies. Code that compares a listed table with an accessor's result, as
// TablesHaveTheirColumnCountsAndKeys does, depends on this.
TEST(SchemaRegistry, ListsTheSameDescriptorsInCreationOrder) {
  AppDatabaseBase db;
  const auto first = db.allSchemaEntities();
  const auto again = db.allSchemaEntities();
  ASSERT_EQ(first.size(), 26u);
  EXPECT_EQ(first, again);
  EXPECT_EQ(db.allTables(), first);
  // Only the two ends of the order are pinned here; the positions between them are covered by the
  // list of column counts.
  EXPECT_EQ(first.front(), &db.products());
  EXPECT_EQ(first.back(), &db.brands());
  EXPECT_EQ(&db.localShifts(), &db.localShifts());
  for (const TableDescriptor* t : first) {
    // Each descriptor points back to the registry it was obtained from. None has an alias, and in
    // that case aliasedName gives the plain table name.
    EXPECT_EQ(t->database(), &db);
    EXPECT_FALSE(t->alias().has_value());
    EXPECT_EQ(t->aliasedName(), t->actualTableName());
  }
}

}  // namespace
