#include "database/schema_setup.h"

#include "core/diagnostics/app_logger.h"
#include "database/extensions/table_refs.h"
#include "database/worker/typed_rows.h"

#include <sqlite3.h>

namespace morvia::db {

namespace {

void runAll(SqliteConnection& c, std::initializer_list<const char*> statements) {
  for (const char* sql : statements) c.exec(QString::fromUtf8(sql));
}

}  // namespace

void createV1Indexes(SqliteConnection& c) {
  runAll(c, {"CREATE INDEX idx_products_org_active ON products(org_id) WHERE active = 1",
             "CREATE INDEX idx_products_barcode ON products(org_id, barcode)"});
}

void createV2Indexes(SqliteConnection& c) {
  runAll(c, {"CREATE INDEX idx_local_sales_device ON local_sales(device_id, status)",
             "CREATE INDEX idx_local_sales_sync ON local_sales(sync_status)",
             "CREATE INDEX idx_local_sale_items_sale ON local_sale_items(sale_id)"});
}

void createV3Indexes(SqliteConnection& c) {
  runAll(c, {"CREATE INDEX idx_products_category ON products(org_id, category_id) WHERE active = 1"});
}

// The org's active products in name order, read from the index alone for the catalogue's
// pages (it replaces the org-only index, whose every use it serves); and a scale label's
// PLU found by its digits without leading zeros, the way the lookup compares them,
// instead of reading every active product.
void createV54Indexes(SqliteConnection& c) {
  runAll(c, {"DROP INDEX IF EXISTS idx_products_org_active",
             "CREATE INDEX idx_products_org_name ON products(org_id, name) WHERE active = 1",
             "CREATE INDEX idx_products_scale_plu ON products(org_id, ltrim(scale_plu, '0')) "
             "WHERE active = 1 AND scale_plu IS NOT NULL"});
}

void seedParameters(SqliteConnection& c) {
  insertRow(c, tables::parameters(), ParametersCompanion{.id = 1}, OnConflict::Ignore);
}

void seedPaymentKinds(SqliteConnection& c) {
  struct Kind {
    const char* code;
    const char* label;
    bool requiresReference;
    bool requiresChange;
    bool isCashEquivalent;
  };
  static constexpr Kind kinds[] = {
      {"cash", "Efectivo", false, true, true},
      {"check", "Cheque", true, false, false},
      {"credit", "Crédito interno", false, false, false},
      {"card_debit", "Tarjeta débito", false, false, false},
      {"card_credit", "Tarjeta crédito", false, false, false},
      {"transfer", "Transferencia", false, false, false},
      {"voucher", "Vale / cupón", false, false, false},
      {"wallet", "Billetera digital", false, false, false},
  };
  for (const Kind& k : kinds) {
    PaymentKindsCompanion row{.code = QString::fromUtf8(k.code), .label = QString::fromUtf8(k.label)};
    // Only the values that differ from the column defaults are given.
    if (k.requiresReference) row.requiresReference = true;
    if (k.requiresChange) row.requiresChange = true;
    if (k.isCashEquivalent) row.isCashEquivalent = true;
    insertRow(c, tables::paymentKinds(), row, OnConflict::Ignore);
  }
}

void seedCities(SqliteConnection& c) {
  static constexpr std::pair<const char*, const char*> cities[] = {
      {"arica", "Arica"},           {"iquique", "Iquique"},         {"antofagasta", "Antofagasta"},
      {"calama", "Calama"},         {"copiapo", "Copiapó"},         {"la_serena", "La Serena"},
      {"coquimbo", "Coquimbo"},     {"valparaiso", "Valparaíso"},   {"vina_del_mar", "Viña del Mar"},
      {"san_antonio", "San Antonio"}, {"santiago", "Santiago"},     {"puente_alto", "Puente Alto"},
      {"maipu", "Maipú"},           {"san_bernardo", "San Bernardo"}, {"rancagua", "Rancagua"},
      {"san_fernando", "San Fernando"}, {"talca", "Talca"},         {"curico", "Curicó"},
      {"linares", "Linares"},       {"chillan", "Chillán"},         {"concepcion", "Concepción"},
      {"talcahuano", "Talcahuano"}, {"los_angeles", "Los Ángeles"}, {"temuco", "Temuco"},
      {"angol", "Angol"},           {"valdivia", "Valdivia"},       {"osorno", "Osorno"},
      {"puerto_montt", "Puerto Montt"}, {"puerto_varas", "Puerto Varas"}, {"castro", "Castro"},
      {"coyhaique", "Coyhaique"},   {"punta_arenas", "Punta Arenas"},
  };
  qint64 sortOrder = 0;
  for (const auto& [code, name] : cities) {
    sortOrder += 10;
    insertRow(c, tables::cities(),
              CitiesCompanion{.code = QString::fromUtf8(code), .name = QString::fromUtf8(name), .sortOrder = sortOrder},
              OnConflict::Ignore);
  }
}

void createSchema(SqliteConnection& c) {
  for (const TableDescriptor* table : tables::inCreationOrder()) c.exec(table->createTableStatement());
  createV1Indexes(c);
  createV2Indexes(c);
  createV3Indexes(c);
  createV54Indexes(c);
  runAll(c, {"CREATE INDEX idx_local_payments_sale ON local_payments(sale_id)",
             "CREATE INDEX idx_local_shifts_device_open ON local_shifts(device_id, opened_at DESC)",
             "CREATE INDEX idx_local_sales_shift ON local_sales(shift_local_id)",
             "CREATE INDEX idx_cash_movements_shift ON local_cash_movements(shift_local_id, created_at)",
             "CREATE INDEX idx_customers_org_rut ON customers(org_id, rut)"});
  runAll(c, {"CREATE INDEX IF NOT EXISTS idx_promotion_rules_promo ON promotion_rules(promotion_id)",
             "CREATE INDEX IF NOT EXISTS idx_promotion_targets_promo ON promotion_targets(promotion_id)",
             "CREATE INDEX IF NOT EXISTS idx_local_sale_promotions_sale ON local_sale_promotions(sale_id)"});
  seedParameters(c);
  seedPaymentKinds(c);
  seedCities(c);
}

bool hasProductSearchIndex(SqliteConnection& c) {
  Statement st = c.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'products_fts'"));
  return st.step();
}

namespace {

// The triggers that keep the search index in step with `products`, row by row.
constexpr const char* kProductSearchInsertTrigger =
    "CREATE TRIGGER products_fts_insert AFTER INSERT ON products BEGIN "
    "INSERT INTO products_fts(rowid, search_text) VALUES (new.rowid, new.search_text); END";
constexpr const char* kProductSearchDeleteTrigger =
    "CREATE TRIGGER products_fts_delete AFTER DELETE ON products BEGIN "
    "INSERT INTO products_fts(products_fts, rowid, search_text) VALUES ('delete', old.rowid, old.search_text); END";
// `bound` limits the re-indexing to rows up to that rowid ("" for every row).
QString productSearchUpdateTrigger(const QString& bound) {
  return QStringLiteral("CREATE TRIGGER products_fts_update AFTER UPDATE OF search_text ON products "
                        "WHEN old.search_text IS NOT new.search_text") +
         bound +
         QStringLiteral(" BEGIN "
                        "INSERT INTO products_fts(products_fts, rowid, search_text) VALUES ('delete', old.rowid, "
                        "old.search_text); "
                        "INSERT INTO products_fts(rowid, search_text) VALUES (new.rowid, new.search_text); END");
}

}  // namespace

void ensureProductSearchIndex(SqliteConnection& c) {
  if (hasProductSearchIndex(c)) return;
  // External content: the index holds only the trigrams and reads the text from
  // `products` by rowid. detail=none keeps it small and cheap to write; a query asks
  // for every trigram of a word, which can only narrow the rows, and the word's LIKE
  // condition on `products` still decides. A changed row is re-indexed only when its
  // search text changed. (A REPLACE into `products` without recursive triggers leaves
  // the replaced row's trigrams behind; they can only widen what the index lets
  // through, which the LIKE condition then drops.)
  // Triggers left behind by an index that was dropped alone would fail every write to
  // `products`: they are made anew with it.
  runAll(c, {"DROP TRIGGER IF EXISTS products_fts_insert", "DROP TRIGGER IF EXISTS products_fts_delete",
             "DROP TRIGGER IF EXISTS products_fts_update",
             "CREATE VIRTUAL TABLE products_fts USING fts5(search_text, content='products', content_rowid='rowid', "
             "tokenize='trigram', detail=none, columnsize=0)",
             kProductSearchInsertTrigger, kProductSearchDeleteTrigger});
  c.exec(productSearchUpdateTrigger({}));
  c.exec(QStringLiteral("INSERT INTO products_fts(products_fts) VALUES ('rebuild')"));
}

std::optional<qint64> beginBulkProductIndexing(SqliteConnection& c) {
  if (!c.inTransaction()) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("bulk product indexing outside a transaction"));
  if (!hasProductSearchIndex(c)) return std::nullopt;
  // New rows take rowids above the largest one (nothing is deleted meanwhile): those are
  // left out of the index until the end, and an update of one of them needs no
  // re-indexing. Rows up to the bound stay indexed row by row.
  Statement st = c.prepare(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM products"));
  st.step();
  const qint64 bound = st.int64(0);
  runAll(c, {"DROP TRIGGER products_fts_insert", "DROP TRIGGER products_fts_update"});
  c.exec(productSearchUpdateTrigger(QStringLiteral(" AND old.rowid <= ") + QString::number(bound)));
  return bound;
}

void endBulkProductIndexing(SqliteConnection& c, std::optional<qint64> bound) {
  if (!bound) return;
  Statement fill = c.prepare(QStringLiteral(
      "INSERT INTO products_fts(rowid, search_text) SELECT rowid, search_text FROM products WHERE rowid > ?"));
  fill.bind(1, *bound);
  fill.step();
  c.exec(QStringLiteral("DROP TRIGGER products_fts_update"));
  c.exec(QLatin1String(kProductSearchInsertTrigger));
  c.exec(productSearchUpdateTrigger({}));
}

namespace {

// Runs `body` in one transaction: committed when it returns, rolled back when it throws.
template <class Body>
void atomically(SqliteConnection& c, Body&& body) {
  c.exec(QStringLiteral("BEGIN IMMEDIATE"));
  try {
    body();
    c.exec(QStringLiteral("COMMIT"));
  } catch (...) {
    if (c.inTransaction()) {
      try {
        c.exec(QStringLiteral("ROLLBACK"));
      } catch (...) {
      }
    }
    throw;
  }
}

}  // namespace

void prepareSchema(SqliteConnection& c) {
  const int stored = c.userVersion();
  if (stored == kSchemaVersion) {
    if (!hasProductSearchIndex(c)) atomically(c, [&] { ensureProductSearchIndex(c); });
    return;
  }
  atomically(c, [&] {
    if (stored == 0) {
      createSchema(c);
    } else if (stored < kSchemaVersion) {
      upgradeSchema(c, stored, kSchemaVersion);
    }
    if (stored > kSchemaVersion) {
      // Stamping the older number over a newer file would make the newer program
      // skip its own upgrade steps the next time it opens the file.
      AppLogger::warn(QStringLiteral("db"),
                      QStringLiteral("el archivo tiene la versión de esquema %1, posterior a %2; se abre sin cambios")
                          .arg(stored)
                          .arg(kSchemaVersion));
    } else {
      ensureProductSearchIndex(c);
      c.setUserVersion(kSchemaVersion);
    }
  });
}

}  // namespace morvia::db
