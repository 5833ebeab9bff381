// The upgrade steps of older files, one block per schema version. Step N turns a file
// of version N - 1 into version N; every step whose condition holds runs, in order.
#include "core/diagnostics/app_logger.h"
#include "database/daos/products_dao.h"
#include "database/daos/services_dao.h"
#include "database/extensions/table_refs.h"
#include "database/schema_setup.h"

#include <initializer_list>

namespace morvia::db {

namespace {

// Runs the upgrade's schema statements on a borrowed connection. Tables and columns come from the
// current descriptors, so create() in an old step makes the table as it is declared today, not as
// it was at that version. Steps that later add a column to such a table therefore need a lower
// bound on the stored version.
class SchemaEditor {
 public:
  explicit SchemaEditor(SqliteConnection& c) : c_(c) {}

  // Creates the table with every current column; nothing when it exists.
  void create(std::initializer_list<std::string_view> names) {
    for (auto name : names) c_.exec(table(name).createTableStatement());
  }
  // Adds columns with their current declaration.
  void add(std::string_view tableName, std::initializer_list<std::string_view> columns) {
    // An unknown table or column name throws. Columns go in one statement each, so earlier ones
    // may already be added by then; the transaction opened by prepareSchema undoes them.
    const TableDescriptor& t = table(tableName);
    for (auto column : columns) {
      const ColumnDef* def = t.columnNamed(column);
      if (!def) throw std::logic_error("unknown column " + std::string(column));
      c_.exec(t.addColumnStatement(*def));
    }
  }
  void drop(std::string_view tableName, std::string_view column) {
    // No descriptor lookup here, because a column being dropped need not be in the current
    // declaration. SQLite refuses the statement while an index uses the column.
    c_.exec(QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"%2\"")
                .arg(QString::fromUtf8(tableName.data(), static_cast<qsizetype>(tableName.size())),
                     QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()))));
  }
  void sql(std::initializer_list<const char*> statements) {
    for (const char* s : statements) c_.exec(QString::fromUtf8(s));
  }

 private:
  static const TableDescriptor& table(std::string_view name) {
    const TableDescriptor* t = tables::named(name);
    if (!t) throw std::logic_error("unknown table " + std::string(name));
    return *t;
  }
  SqliteConnection& c_;
};

}  // namespace

// Each condition tests from, the version the file had when opened, which does not move as steps
// run. The caller supplies the transaction and stamps the new version afterwards; to appears only
// in the log line.
void upgradeSchema(SqliteConnection& c, int from, int to) {
  AppLogger::info(QStringLiteral("db"), QStringLiteral("migración de esquema %1 → %2").arg(from).arg(to));
  SchemaEditor m(c);

  if (from < 2) {
    m.create({"local_sales", "local_sale_items"});
    createV2Indexes(c);
  }
  if (from < 3) {
    // Raw SQL, since add() takes only currently declared columns. Step 52 drops brand again and
    // needs it to exist even in a file that starts at 1.
    m.sql({"ALTER TABLE products ADD COLUMN brand TEXT"});
    m.add("products", {"net_price_cents", "sale_type", "price_unit", "stock_unit", "min_sale_qty", "category_id",
                       "category_name", "category_path", "category_slug"});
    // The values are copied before the old column goes, so category_id has to be added first; the
    // index below needs it too.
    m.sql({"UPDATE products SET category_id = category WHERE category IS NOT NULL",
           "ALTER TABLE products DROP COLUMN category"});
    createV3Indexes(c);
  }
  if (from < 4) m.sql({"DROP TABLE IF EXISTS pos_catalog_items"});
  if (from < 5) m.create({"app_status"});
  // A file at 1 got local_sales from step 2 with this column already in it, and adding it twice
  // would fail; a file at 4 has the older table and gets it here. The other lower bounds likewise
  // name the version that made the table.
  if (from >= 2 && from < 6) m.add("local_sales", {"total_net_cents"});
  if (from < 7) m.create({"sii_folio_leases"});
  if (from < 8) m.create({"sii_emisor_config"});
  if (from < 9) {
    // The rows of a file at 8 are not kept. The table is remade whole here, so steps that extend
    // it start at 9.
    m.sql({"DROP TABLE IF EXISTS sii_emisor_config"});
    m.create({"sii_emisor_config"});
  }
  if (from < 10) m.create({"sii_dte_local"});
  if (from < 11) m.create({"device_info_local"});
  if (from < 12) {
    m.sql({"DROP TABLE IF EXISTS devices", "DROP TABLE IF EXISTS users", "DROP TABLE IF EXISTS stores",
           "DROP TABLE IF EXISTS organizations"});
  }
  if (from < 13) {
    m.create({"parameters"});
    seedParameters(c);
  }
  if (from < 14) {
    m.create({"payment_kinds", "local_payments"});
    m.sql({"CREATE INDEX idx_local_payments_sale ON local_payments(sale_id)"});
    seedPaymentKinds(c);
  }
  if (from >= 2 && from < 15) m.add("local_sales", {"doc_type"});
  if (from < 16) m.create({"services"});
  if (from >= 2 && from < 16) m.add("local_sale_items", {"service_id", "service_name"});
  if (from < 17) {
    m.create({"cities"});
    seedCities(c);
  }
  if (from >= 7 && from < 18) m.add("sii_folio_leases", {"environment"});
  if (from >= 11 && from < 19) m.add("device_info_local", {"environment"});
  if (from < 20) m.create({"manual_invoices_local"});
  // Only a file at exactly 20 has the table without these columns: below 20 the line above has
  // just created it complete.
  if (from == 20) {
    m.add("manual_invoices_local",
          {"giro", "direccion", "comuna", "ciudad", "fma_pago", "detalle_json", "referencias_json"});
  }
  if (from < 22) m.create({"acteco"});
  if (from >= 9 && from < 23) m.add("sii_emisor_config", {"acteco_code", "fono", "email"});
  if (from < 24) {
    // Earlier rows are discarded and the table is remade with its current columns, so the steps
    // that extend it start at 24.
    m.sql({"DROP TABLE IF EXISTS manual_invoices_local"});
    m.create({"manual_invoices_local"});
  }
  if (from == 24) m.add("manual_invoices_local", {"sale_local_id"});
  if (from >= 10 && from < 26) m.add("sii_dte_local", {"internal_code"});
  if (from >= 24 && from < 26) m.add("manual_invoices_local", {"internal_code"});
  if (from >= 24 && from < 27) m.add("manual_invoices_local", {"detalle_product_ids_json"});
  if (from >= 9 && from < 28) m.add("sii_emisor_config", {"nro_resol", "fch_resol"});
  if (from < 29) m.add("products", {"is_tax_exempt"});
  if (from >= 2 && from < 29) m.add("local_sale_items", {"is_tax_exempt"});
  if (from >= 2 && from < 30) m.add("local_sales", {"total_exempt_cents"});
  if (from >= 14 && from < 31) m.add("local_payments", {"change_cents"});
  if (from < 32) m.add("products", {"cost_cents"});
  if (from >= 9 && from < 33) m.add("sii_emisor_config", {"tax_rate_pct"});
  if (from < 34) m.create({"local_shifts"});
  if (from >= 2 && from < 34) m.add("local_sales", {"shift_local_id"});
  if (from >= 13 && from < 34) m.add("parameters", {"blind_cash_count", "require_open_shift"});
  if (from < 34) {
    // The second index needs shift_local_id, which comes from step 2's create() or from the
    // addition just above.
    m.sql({"CREATE INDEX IF NOT EXISTS idx_local_shifts_device_open ON local_shifts(device_id, opened_at DESC)",
           "CREATE INDEX IF NOT EXISTS idx_local_sales_shift ON local_sales(shift_local_id)"});
  }
  if (from < 35) {
    m.create({"local_cash_movements"});
    m.sql({"CREATE INDEX IF NOT EXISTS idx_cash_movements_shift ON local_cash_movements(shift_local_id, created_at)"});
  }
  if (from < 36) m.create({"customers"});
  if (from >= 2 && from < 36) m.add("local_sales", {"customer_id"});
  if (from < 36) m.sql({"CREATE INDEX IF NOT EXISTS idx_customers_org_rut ON customers(org_id, rut)"});
  if (from >= 13 && from < 37) m.add("parameters", {"commitment_notify_days_before"});
  if (from < 38) {
    m.add("products", {"is_pack"});
    m.create({"product_pack_items"});
  }
  // create() leaves an existing table alone, so an old local_sale_promotions would survive step 40
  // in its former shape unless it is dropped first.
  if (from < 39) m.sql({"DROP TABLE IF EXISTS local_sale_promotions", "DROP TABLE IF EXISTS local_item_discounts"});
  if (from < 40) {
    m.create({"promotions", "promotion_rules", "promotion_targets", "local_sale_promotions",
              "local_sale_promotion_items"});
  }
  if (from >= 2 && from < 40) m.add("local_sale_items", {"promo_discount_cents"});
  if (from >= 36 && from < 40) m.add("customers", {"tags"});
  if (from < 40) {
    m.sql({"CREATE INDEX IF NOT EXISTS idx_promotion_rules_promo ON promotion_rules(promotion_id)",
           "CREATE INDEX IF NOT EXISTS idx_promotion_targets_promo ON promotion_targets(promotion_id)",
           "CREATE INDEX IF NOT EXISTS idx_local_sale_promotions_sale ON local_sale_promotions(sale_id)"});
  }
  if (from < 41) m.add("products", {"image_path"});
  if (from >= 9 && from < 42) {
    // The old certificate columns are not carried over: the material is sealed anew.
    m.add("sii_emisor_config", {"cert_material_enc"});
    // DROP COLUMN fails on a missing column, so the lower bound also keeps these drops away from a
    // table remade in step 9.
    m.drop("sii_emisor_config", "cert_pfx_b64");
    m.drop("sii_emisor_config", "cert_password");
  }
  if (from < 43) m.add("products", {"search_name", "search_text"});
  if (from >= 16 && from < 44) m.add("services", {"search_name", "search_text"});
  if (from >= 9 && from < 44) m.add("sii_emisor_config", {"sells"});
  if (from < 45) m.add("products", {"sale_unit"});
  if (from < 46) m.add("products", {"scale_plu"});
  if (from >= 9 && from < 46) m.add("sii_emisor_config", {"scale_encoding"});
  if (from >= 2 && from < 47) m.add("local_sale_items", {"sale_unit"});
  if (from < 48) m.create({"price_list_items"});
  if (from < 49) m.add("products", {"is_pinned"});
  if (from >= 9 && from < 50) m.add("sii_emisor_config", {"pos_layout"});
  if (from < 51) {
    m.create({"brands"});
    m.add("products", {"brand_id"});
  }
  if (from < 52) {
    m.drop("products", "brand");
    // Runs once products has search_name, search_text and brand_id; no later step adds a column to
    // this table.
    ProductsDao::refreshSearchColumns(c);
  }
  if (from >= 10 && from < 53) m.add("sii_dte_local", {"refusals", "xml_saved"});
  if (from >= 24 && from < 53) m.add("manual_invoices_local", {"refusals"});
  if (from >= 2 && from < 53) {
    // Sales completed before the counter kept this mark were shown when they closed.
    m.add("local_sales", {"outcome_shown"});
    m.sql({"UPDATE local_sales SET outcome_shown = 1 WHERE status = 'completed'"});
  }
  // Must follow step 46, because one of the indexes reads scale_plu.
  if (from < 54) createV54Indexes(c);
  if (from >= 24 && from < 55) {
    // A sale's factura always carried the cart's gross prices.
    m.add("manual_invoices_local", {"mnt_bruto"});
    // Rows with a null or empty sale_local_id keep the column's default.
    m.sql({"UPDATE manual_invoices_local SET mnt_bruto = 1 WHERE sale_local_id IS NOT NULL AND sale_local_id <> ''"});
  }
  // A pending factura shows how long it has waited; older rows never said.
  if (from >= 24 && from < 56) m.add("manual_invoices_local", {"created_at"});

  // The refreshes wait until the column steps are done. If the trigram index is absent,
  // prepareSchema builds it after this function returns, so it reads the refreshed search_text.
  if (from < 43) ProductsDao::refreshSearchColumns(c);
  // No lower bound is needed: a file below 16 had services created above.
  if (from < 44) ServicesDao::refreshSearchColumns(c);
  AppLogger::info(QStringLiteral("db"), QStringLiteral("migración de esquema terminada"));
}

}  // namespace morvia::db
