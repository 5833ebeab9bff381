// Upgrades of older files. Each old file is built by hand from the upgrade step table:
// a table exists from the step that creates it, with the current columns less those
// that later steps add, plus the columns that later steps drop.
#include "database/extensions/table_refs.h"
#include "db_fixture.h"

#include <map>
#include <set>

using namespace morvia;
using namespace morvia::db;
using namespace morvia::db::test;

namespace {

// The version whose program first wrote the table (absent below it).
const std::map<QString, int> kTableSince = {
    {"products", 1},          {"local_sales", 2},        {"local_sale_items", 2},      {"app_status", 5},
    {"sii_folio_leases", 7},  {"sii_emisor_config", 9},  {"sii_dte_local", 10},        {"device_info_local", 11},
    {"parameters", 13},       {"payment_kinds", 14},     {"local_payments", 14},       {"services", 16},
    {"cities", 17},           {"manual_invoices_local", 20}, {"acteco", 22},           {"local_shifts", 34},
    {"local_cash_movements", 35}, {"customers", 36},     {"product_pack_items", 38},   {"promotions", 40},
    {"promotion_rules", 40},  {"promotion_targets", 40}, {"local_sale_promotions", 40}, {"local_sale_promotion_items", 40},
    {"price_list_items", 48}, {"brands", 51},
};

// One column that came later than its table. A column missing from this list counts as present
// since the table was created, so a step that adds a column needs an entry here, or the old files
// would already contain it and the upgrade would meet a duplicate.
struct Added {
  const char* table;
  const char* column;
  int since;  // first version that has the column
};
// Columns added to existing tables, by the first version that carries them.
const Added kAdded[] = {
    {"products", "net_price_cents", 3}, {"products", "sale_type", 3}, {"products", "price_unit", 3},
    {"products", "stock_unit", 3}, {"products", "min_sale_qty", 3}, {"products", "category_id", 3},
    {"products", "category_name", 3}, {"products", "category_path", 3}, {"products", "category_slug", 3},
    {"products", "is_tax_exempt", 29}, {"products", "cost_cents", 32}, {"products", "is_pack", 38},
    {"products", "image_path", 41}, {"products", "search_name", 43}, {"products", "search_text", 43},
    {"products", "sale_unit", 45}, {"products", "scale_plu", 46}, {"products", "is_pinned", 49},
    {"products", "brand_id", 51},
    {"local_sales", "total_net_cents", 6}, {"local_sales", "doc_type", 15}, {"local_sales", "total_exempt_cents", 30},
    {"local_sales", "shift_local_id", 34}, {"local_sales", "customer_id", 36},
    {"local_sale_items", "service_id", 16}, {"local_sale_items", "service_name", 16},
    {"local_sale_items", "is_tax_exempt", 29}, {"local_sale_items", "promo_discount_cents", 40},
    {"local_sale_items", "sale_unit", 47},
    {"sii_folio_leases", "environment", 18}, {"device_info_local", "environment", 19},
    {"sii_emisor_config", "acteco_code", 23}, {"sii_emisor_config", "fono", 23}, {"sii_emisor_config", "email", 23},
    {"sii_emisor_config", "nro_resol", 28}, {"sii_emisor_config", "fch_resol", 28},
    {"sii_emisor_config", "tax_rate_pct", 33}, {"sii_emisor_config", "cert_material_enc", 42},
    {"sii_emisor_config", "sells", 44}, {"sii_emisor_config", "scale_encoding", 46},
    {"sii_emisor_config", "pos_layout", 50},
    {"sii_dte_local", "internal_code", 26}, {"sii_dte_local", "refusals", 53}, {"sii_dte_local", "xml_saved", 53},
    {"local_sales", "outcome_shown", 53},
    {"parameters", "blind_cash_count", 34}, {"parameters", "require_open_shift", 34},
    {"parameters", "commitment_notify_days_before", 37},
    {"local_payments", "change_cents", 31},
    {"services", "search_name", 44}, {"services", "search_text", 44},
    {"customers", "tags", 40},
    {"manual_invoices_local", "sale_local_id", 25}, {"manual_invoices_local", "internal_code", 26},
    {"manual_invoices_local", "detalle_product_ids_json", 27}, {"manual_invoices_local", "refusals", 53},
    {"manual_invoices_local", "mnt_bruto", 55}, {"manual_invoices_local", "created_at", 56},
};
// The seven columns that the version-20 invoice table still lacked.
const std::set<QString> kInvoiceColumnsAfter20 = {"giro",   "direccion",    "comuna",          "ciudad",
                                                  "fma_pago", "detalle_json", "referencias_json"};

// A column that the current descriptors no longer have. It exists for from <= version < until, so
// "brand" (3, 52) is in the files of versions 3 to 51. The declaration goes into CREATE TABLE as
// written.
struct Removed {
  const char* table;
  const char* declaration;
  int from;   // first version with the column
  int until;  // first version without it
};
const Removed kRemoved[] = {
    {"products", "\"category\" TEXT NULL", 1, 3},
    {"products", "\"brand\" TEXT", 3, 52},
    {"sii_emisor_config", "\"cert_pfx_b64\" TEXT NULL", 9, 42},
    {"sii_emisor_config", "\"cert_password\" TEXT NULL", 9, 42},
};

// Tables of earlier schemas that upgrades drop.
struct OldTable {
  const char* name;
  int from;
  int until;
};
// These get two plain columns, whatever they once held. Two names also appear in kTableSince, and
// there the ranges must not overlap: the early sii_emisor_config exists at 8 only and the current
// one from 9, local_sale_promotions until 38 here and from 40 there. An overlap would create the
// same table twice.
const OldTable kOldTables[] = {
    {"pos_catalog_items", 1, 4}, {"devices", 1, 12}, {"users", 1, 12}, {"stores", 1, 12}, {"organizations", 1, 12},
    {"local_item_discounts", 30, 39}, {"local_sale_promotions", 30, 39},
    {"sii_emisor_config", 8, 9},  // an early shape, rebuilt by step 9
};

// Decides by the first matching entry of kAdded; products.cost_cents, for example, is absent at 31
// and present at 32. It does not ask whether the table itself exists at that version, which
// buildOldFile() checks beforehand.
bool hasColumn(const QString& table, const QString& column, int version) {
  for (const Added& a : kAdded)
    if (table == a.table && column == a.column) return version >= a.since;
  // The table itself starts at 20, so only a file of exactly that version lacks these columns;
  // from 21 on they are all there.
  if (table == "manual_invoices_local" && kInvoiceColumnsAfter20.count(column)) return version > 20;
  return true;
}

// Works backwards from the current descriptor: it leaves out the columns that are too new, then
// appends the dropped ones that were still in use. At version 1 products gets "category" but not
// "brand", at 14 "brand" but not "category", and at 52 neither.
QString oldCreateStatement(const TableDescriptor& t, int version) {
  const QString name = t.actualTableName();
  QStringList parts;
  for (const ColumnDef& c : t.columns())
    if (hasColumn(name, c.name(), version)) parts << c.declaration();
  for (const Removed& r : kRemoved)
    if (name == r.table && version >= r.from && version < r.until) parts << QString::fromUtf8(r.declaration);
  // SQLite accepts table constraints only after the last column, so the keys follow both column
  // loops. They are the current keys, so a key column that a later step added would break the
  // statement for older versions.
  QStringList key;
  for (const ColumnDef* c : t.primaryKey()) key << QLatin1Char('"') + c->name() + QLatin1Char('"');
  parts << QStringLiteral("PRIMARY KEY (") + key.join(", ") + ")";
  for (const auto& unique : t.uniqueKeys()) {
    QStringList cols;
    for (const ColumnDef* c : unique) cols << QLatin1Char('"') + c->name() + QLatin1Char('"');
    parts << QStringLiteral("UNIQUE (") + cols.join(", ") + ")";
  }
  return QStringLiteral("CREATE TABLE \"%1\" (%2);").arg(name, parts.join(", "));
}

// Index statements by the first version that has them.
const std::pair<int, const char*> kOldIndexes[] = {
    {1, "CREATE INDEX idx_products_org_active ON products(org_id) WHERE active = 1"},
    {1, "CREATE INDEX idx_products_barcode ON products(org_id, barcode)"},
    {2, "CREATE INDEX idx_local_sales_device ON local_sales(device_id, status)"},
    {2, "CREATE INDEX idx_local_sales_sync ON local_sales(sync_status)"},
    {2, "CREATE INDEX idx_local_sale_items_sale ON local_sale_items(sale_id)"},
    {3, "CREATE INDEX idx_products_category ON products(org_id, category_id) WHERE active = 1"},
    {14, "CREATE INDEX idx_local_payments_sale ON local_payments(sale_id)"},
    {34, "CREATE INDEX idx_local_shifts_device_open ON local_shifts(device_id, opened_at DESC)"},
    {34, "CREATE INDEX idx_local_sales_shift ON local_sales(shift_local_id)"},
    {35, "CREATE INDEX idx_cash_movements_shift ON local_cash_movements(shift_local_id, created_at)"},
    {36, "CREATE INDEX idx_customers_org_rut ON customers(org_id, rut)"},
    {40, "CREATE INDEX idx_promotion_rules_promo ON promotion_rules(promotion_id)"},
    {40, "CREATE INDEX idx_promotion_targets_promo ON promotion_targets(promotion_id)"},
    {40, "CREATE INDEX idx_local_sale_promotions_sale ON local_sale_promotions(sale_id)"},
};

// Writes a file as the program of `version` left it, with a few rows.
void buildOldFile(const QString& path, int version) {
  // The connection closes when the function returns, so the upgrade that follows finds no other
  // connection holding the file.
  RawFile file(path);
  // at() throws for a table that kTableSince does not know, so a new table in the schema stops
  // these tests until its first version is entered there.
  for (const TableDescriptor* t : tables::inCreationOrder()) {
    const QString name = t->actualTableName();
    if (version >= kTableSince.at(name)) file.exec(oldCreateStatement(*t, version));
  }
  for (const OldTable& old : kOldTables)
    if (version >= old.from && version < old.until)
      file.exec(QStringLiteral("CREATE TABLE \"%1\" (id TEXT, org_id TEXT)").arg(old.name));
  // Indexes come after the tables because CREATE INDEX needs its table and columns. A version 14
  // file gets the first seven statements, a version 1 file the first two.
  for (const auto& [since, sql] : kOldIndexes)
    if (version >= since) file.exec(QString::fromUtf8(sql));

  // Names only columns that products has had since version 1, so the same statement fits each
  // version.
  file.exec("INSERT INTO products (id, org_id, sku, name, barcode, unit_price_cents, created_at, updated_at) "
            "VALUES ('p1', 'o1', 'SKU-1', 'Leche Entera', '780123', 129000, 1700000000, 1700000000)");
  // The column ends at version 3; its value has to turn up in category_id after the upgrade.
  if (version < 3) file.exec("UPDATE products SET category = 'cat-9'");
  // This text must not reach the rebuilt search_text: the test expects no brand there, or the one
  // named by brand_id.
  if (version >= 3 && version < 52) file.exec("UPDATE products SET brand = 'Marca vieja'");
  // The brands table and products.brand_id both start at 51, so neither statement would run on an
  // older file.
  if (version >= 51) {
    file.exec("INSERT INTO brands (id, org_id, name, updated_at) VALUES ('b1', 'o1', 'Soprole', 1700000000)");
    file.exec("UPDATE products SET brand_id = 'b1'");
  }
  // From 52 on no upgrade step rebuilds the search columns: the program had written them.
  if (version >= 52)
    file.exec("UPDATE products SET search_name = 'leche entera', search_text = 'leche entera soprole sku-1 780123'");
  // Two sales that differ in status: s1 takes the column's default and s2 is completed. The step
  // that adds outcome_shown has to treat them differently.
  if (version >= 2) {
    file.exec("INSERT INTO local_sales (id, store_id, device_id, created_at, updated_at) "
              "VALUES ('s1', 'st', 'd1', 1700000000, 1700000000)");
    file.exec("INSERT INTO local_sales (id, store_id, device_id, status, created_at, updated_at) "
              "VALUES ('s2', 'st', 'd1', 'completed', 1700000000, 1700000000)");
  }
  // The early table has only id and org_id, so updated_at cannot be given. Step 9 rebuilds the
  // table, and this row is expected to disappear with it.
  if (version == 8) file.exec("INSERT INTO sii_emisor_config (org_id) VALUES ('o1')");
  if (version >= 9) file.exec("INSERT INTO sii_emisor_config (org_id, updated_at) VALUES ('o1', 1700000000)");
  if (version >= 16)
    file.exec("INSERT INTO services (id, org_id, name, unit_price_cents, category_path, created_at, updated_at) "
              "VALUES ('sv1', 'o1', 'Masaje Relajante', 2000000, 'Bienestar / Masajes', 1700000000, 1700000000)");
  // Written from 20 on although step 24 rebuilds the table: files from 20 to 23 show that the row
  // is lost, later ones that it stays.
  if (version >= 20)
    file.exec("INSERT INTO manual_invoices_local (id, org_id, receptor_rut, receptor_razon_social) "
              "VALUES ('f1', 'o1', '76086428-5', 'Cliente SpA')");
  file.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

class MigrationTest : public DbTest, public ::testing::WithParamInterface<int> {};

// SetUp() has already constructed db() when the old file is written, so the test relies on the
// object leaving the file alone until its first statement. That statement then runs the whole
// upgrade, and the file is compared with one created new at the current version.
TEST_P(MigrationTest, UpgradeReachesTheCurrentColumnsIndexesAndKeepsRows) {
  const int from = GetParam();
  buildOldFile(path(), from);
  EXPECT_EQ(get(db().rawSelect(QStringLiteral("SELECT id FROM products"))).size(), 1);
  db().close();

  // A new file for comparison.
  const QString freshPath = dir_.filePath(QStringLiteral("fresh.sqlite"));
  {
    // One trivial statement is enough to have the file and its schema created. The block ends the
    // object's life before RawFile opens the same path.
    AppDatabase fresh(freshPath);
    get(fresh.rawStatement(QStringLiteral("SELECT 1")));
  }
  RawFile file(path());
  RawFile fresh(freshPath);
  // 56 is the current schema version. A further upgrade step changes it here and in the log text
  // looked for below.
  EXPECT_EQ(file.userVersion(), 56);
  EXPECT_EQ(file.tableNames(), fresh.tableNames()) << "tables of earlier schemas are gone";
  for (const QString& table : fresh.tableNames())
    EXPECT_EQ(file.columnsOf(table), fresh.columnsOf(table)) << table.toStdString();
  // Equal names alone would accept an index over other columns or with another WHERE condition, so
  // the stored statements are compared too.
  EXPECT_EQ(file.indexNames(), fresh.indexNames());
  // The indexes SQLite makes for keys have no SQL text and are left out. The inner ORDER BY gives
  // both files the same sequence, whatever order their indexes were created in.
  const QString indexSql = QStringLiteral("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master "
                                          "WHERE type = 'index' AND sql IS NOT NULL ORDER BY name)");
  EXPECT_EQ(file.one(indexSql), fresh.one(indexSql));

  // The product keeps its data; the old category moved into category_id; the search
  // columns are rebuilt from the stored row, with the brand named by brand_id.
  EXPECT_EQ(file.one("SELECT sku || '|' || unit_price_cents || '|' || IFNULL(category_id, '-') FROM products"),
            from < 3 ? "SKU-1|129000|cat-9" : "SKU-1|129000|-");
  // Files below 52 were written without search columns filled in, so the lower-case name here
  // comes from the upgrade; in later files it is the value that buildOldFile() stored.
  EXPECT_EQ(file.one("SELECT search_name FROM products"), "leche entera");
  EXPECT_EQ(file.one("SELECT search_text FROM products"),
            from >= 51 ? "leche entera soprole sku-1 780123" : "leche entera sku-1 780123");
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sales"), from >= 2 ? "2" : "0");
  // The sales completed before the upgrade were shown when they closed; no notice of them.
  if (from >= 2 && from < 53) {
    // s1 stays at 0 because it was never completed. Files from 53 on are not checked, as they
    // already have the column and no step fills it in.
    EXPECT_EQ(file.one("SELECT group_concat(id || '=' || outcome_shown) FROM local_sales"), "s1=0,s2=1");
  }
  // Steps 9 and 24 rebuild their tables from scratch.
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM sii_emisor_config"), from >= 9 ? "1" : "0");
  // From 20 to 23 the invoice was in the file and is gone afterwards; below 20 there was no table
  // to hold it.
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM manual_invoices_local"), from >= 24 ? "1" : "0");
  if (from >= 16 && from < 44) {  // services gained their search columns at 44
    // The name comes first, then the category path, both in lower case.
    EXPECT_EQ(file.one("SELECT search_text FROM services"), "masaje relajante bienestar / masajes");
  }
  // Seeds go only into tables the upgrade created.
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM payment_kinds"), from < 14 ? "8" : "0");
  // A file from 17 on already had its cities table, which buildOldFile() leaves empty. Finding 0
  // rows there shows that the upgrade does not seed a table it merely found.
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM cities"), from < 17 ? "32" : "0");
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM parameters"), from < 13 ? "1" : "0");

  const QString lines = log();
  // The first line carries both versions, as in "1 → 56", and the closing line has to come after
  // it.
  const qsizetype start = lines.indexOf(QStringLiteral("[db] migración de esquema %1 → 56").arg(from));
  ASSERT_NE(start, -1) << lines.toStdString();
  EXPECT_GT(lines.indexOf(QStringLiteral("[db] migración de esquema terminada")), start);
}

// Many of these sit at either side of a change: 1 and 2 for the sales tables, 8 and 9 for the
// rebuilt configuration, 20 and 24 for the invoices, 43 just before the search columns of
// services, and 51, 52 and 53 for the last brand and outcome steps. A new step calls for the
// version before it.
INSTANTIATE_TEST_SUITE_P(OldVersions, MigrationTest, ::testing::Values(1, 2, 8, 9, 14, 20, 24, 30, 36, 40, 43, 51, 52, 53));

TEST_F(DbTest, UpgradeFrom51OnlyDropsTheOldBrandColumnAndRefreshesSearch) {
  buildOldFile(path(), 51);
  // The temporary connection is gone at the end of this statement, before the upgrade starts. The
  // columns have to be read now, since the next database statement changes them.
  const QStringList before = RawFile(path()).columnsOf("products");
  EXPECT_TRUE(before.contains("brand"));
  get(db().rawStatement(QStringLiteral("SELECT 1")));
  db().close();
  RawFile file(path());
  QStringList after = file.columnsOf("products");
  EXPECT_FALSE(after.contains("brand"));
  // Putting the dropped name back and sorting again must give the old list exactly; an added,
  // renamed or lost column would show as a difference.
  after << "brand";
  after.sort();
  EXPECT_EQ(after, before) << "nothing else changed in products";
}

TEST_F(DbTest, FailingUpgradeLeavesTheFileUnchangedAndFailsAgainTheSameWay) {
  buildOldFile(path(), 30);
  // A column that step 32 is about to add already exists, so its ALTER fails late
  // in the upgrade, after many earlier steps ran.
  RawFile(path()).exec("ALTER TABLE products ADD COLUMN cost_cents INTEGER");
  // Taken after the extra column was added, so the comparison includes it.
  const QStringList before = RawFile(path()).schemaDump();

  // The second attempt goes through the same database object: an earlier failure must neither
  // leave half an upgrade behind nor make later statements appear to succeed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto failure = failureOf(db().rawSelect(QStringLiteral("SELECT * FROM products")));
    ASSERT_TRUE(failure) << "attempt " << attempt;
    EXPECT_NE(failure->detail().indexOf(QStringLiteral("duplicate column")), -1) << failure->detail().toStdString();
    RawFile file(path());
    // The version and the schema are both needed: steps that had stayed in the file would not show
    // in user_version, and a version raised too early would not show in the schema.
    EXPECT_EQ(file.userVersion(), 30);
    EXPECT_EQ(file.schemaDump(), before);
  }
  EXPECT_EQ(log().indexOf(QStringLiteral("migración de esquema terminada")), -1);
}

}  // namespace
