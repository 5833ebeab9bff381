// The cost of the typed layer on the paths that the counter and the catalogue pull
// take: reading a product row by name, and checking, mapping and binding a product
// change set for an insert. SQLite runs in memory so that the layer's share shows.
//
// Date-times dominate both when the process has no TZ variable: glibc then checks
// /etc/localtime on every local-time conversion (about 3 us each here, 0.1 us with
// TZ set). BM_LocalTimeConversion shows which case a run is in.
#include "database/tables/app_database_base.h"
#include "database/tables/schema.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

using namespace morvia::db;

namespace {

struct MemoryDb {
  sqlite3* db = nullptr;
  AppDatabaseBase registry;
  MemoryDb() {
    sqlite3_open(":memory:", &db);
    for (const TableDescriptor* t : registry.allTables())
      if (sqlite3_exec(db, t->createTableStatement().toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~MemoryDb() { sqlite3_close(db); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    return stmt;
  }
};

ProductsCompanion fullProduct(int i) {
  const QDateTime now(QDate(2026, 3, 14), QTime(9, 30));
  return ProductsCompanion{.id = QStringLiteral("p-%1").arg(i), .orgId = "org-1", .sku = QStringLiteral("SKU-%1").arg(i),
                           .name = QStringLiteral("Producto de prueba número %1").arg(i),
                           .barcode = QStringLiteral("78%1").arg(i, 11, 10, QLatin1Char('0')), .brandId = "b-1",
                           .unitPriceCents = 129000, .netPriceCents = 108403, .costCents = 70000, .taxRatePct = 19.0,
                           .isTaxExempt = false, .isPack = false, .saleType = "unit", .priceUnit = "unit",
                           .stockUnit = "unit", .saleUnit = "unit", .scalePlu = std::nullopt, .isPinned = false,
                           .minSaleQty = std::nullopt, .categoryId = "c-1", .categoryName = "Panadería",
                           .categoryPath = "Alimentos / Panadería", .categorySlug = "panaderia",
                           .imagePath = std::nullopt, .searchName = "producto de prueba",
                           .searchText = "producto de prueba sku alimentos panaderia", .active = true,
                           .createdAt = now, .updatedAt = now};
}

// Insert of a full product: integrity check, column map, binding and the statement.
void BM_ProductInsertThroughLayer(benchmark::State& state) {
  MemoryDb m;
  const ProductsTable& t = m.registry.products();
  const ColumnMap columns = fullProduct(0).toColumns();
  QByteArray sql = "INSERT OR REPLACE INTO \"products\" (";
  for (std::size_t i = 0; i < columns.size(); ++i) sql += (i ? ", \"" : "\"") + QByteArray(columns[i].name.data()) + '"';
  sql += ") VALUES (" + QByteArray("?, ").repeated(static_cast<qsizetype>(columns.size() - 1)) + "?)";
  sqlite3_stmt* stmt = m.prepare(sql.constData());
  std::vector<ProductsCompanion> products;
  for (int i = 0; i < 1000; ++i) products.push_back(fullProduct(i));
  sqlite3_exec(m.db, "BEGIN", nullptr, nullptr, nullptr);
  std::size_t i = 0;
  for (auto _ : state) {
    int index = 0;
    for (const auto& e : t.columnsForWrite(products[i++ % products.size()], true)) bindSqlValue(stmt, ++index, e.value);
    if (sqlite3_step(stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(m.db));
    sqlite3_reset(stmt);
  }
  sqlite3_exec(m.db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(stmt);
}
BENCHMARK(BM_ProductInsertThroughLayer);

// Lookup by barcode: bind, step, and read the 29 columns by name into a Product.
void BM_ProductLookupAndMap(benchmark::State& state) {
  MemoryDb m;
  const ProductsTable& t = m.registry.products();
  sqlite3_stmt* insert = m.prepare(
      "INSERT INTO products (id, org_id, sku, name, barcode, unit_price_cents, created_at, updated_at) "
      "VALUES ('p-1', 'org-1', 'SKU-1', 'Pan', '7800000000001', 129000, 1773480353, 1773480353)");
  sqlite3_step(insert);
  sqlite3_finalize(insert);
  sqlite3_stmt* stmt = m.prepare("SELECT * FROM products WHERE org_id = ? AND barcode = ?");
  const StatementRowReader row(stmt);
  const SqlValue org(QStringLiteral("org-1")), barcode(QStringLiteral("7800000000001"));
  for (auto _ : state) {
    bindSqlValue(stmt, 1, org);
    bindSqlValue(stmt, 2, barcode);
    if (sqlite3_step(stmt) != SQLITE_ROW) throw std::runtime_error("no row");
    benchmark::DoNotOptimize(t.map(row));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
}
BENCHMARK(BM_ProductLookupAndMap);

// One write and one read conversion of a local date-time.
void BM_LocalTimeConversion(benchmark::State& state) {
  const QDateTime now(QDate(2026, 3, 14), QTime(9, 30));
  qint64 s = 1773480353;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dateTimeToSql(now));
    benchmark::DoNotOptimize(dateTimeFromSeconds(s++));
  }
}
BENCHMARK(BM_LocalTimeConversion);

}  // namespace
