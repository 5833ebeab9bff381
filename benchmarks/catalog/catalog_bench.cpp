// The catalogue's first page: 50 products with their brand names, categories and pack
// components, out of 100,000 products of one organisation (every product has a brand
// and a category, every 25th is a pack of two). "Bare" runs on a connection like the
// worker's: the repository's read (the page, the count, the brand names, the pack
// components, then the entities) beside the same rows read by one raw statement that
// joins the brand. "RoundTrip" is the repository's read through the worker and back to
// the event loop. A typed search's first page, and its further pages with the search's
// order kept or walked afresh, beside the bare statement of its matches.
#include "bench_catalogue.h"
#include "database/app_database.h"
#include "database/daos/brands_dao.h"
#include "database/daos/products_dao.h"
#include "database/extensions/table_refs.h"
#include "database/extensions/word_search.h"
#include "database/schema_setup.h"
#include "features/catalog/data/catalog_repositories_impl.h"

#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace morvia;
using namespace morvia::bench;
using morvia::db::SqliteConnection;

namespace {

constexpr int kBrands = 200;

const QString& brandedCatalogueFile() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath(QStringLiteral("branded.sqlite"));
    SqliteConnection c(file);
    db::prepareSchema(c);
    const QDateTime t(QDate(2026, 1, 1), QTime(8, 0));
    QList<db::BrandsCompanion> brands;
    for (int b = 0; b < kBrands; ++b)
      brands << db::BrandsCompanion{.id = QStringLiteral("b-%1").arg(b), .orgId = kOrg,
                                    .name = QStringLiteral("Marca %1").arg(b), .active = true, .updatedAt = t};
    QList<db::ProductsCompanion> rows = generated();
    QList<std::pair<QString, QList<db::ProductPackItemsCompanion>>> packs;
    for (int i = 0; i < rows.size(); ++i) {
      auto& row = rows[i];
      const QString path = *row.categoryPath.value();
      row.brandId = QStringLiteral("b-%1").arg(i % kBrands);
      row.categoryId = QStringLiteral("c-%1").arg(i % 5);
      row.categoryName = path.section(QStringLiteral(" / "), -1);
      row.categorySlug = QStringLiteral("c-%1").arg(i % 5);
      if (i % 25 == 0) {
        row.isPack = true;
        const QString id = *row.id.value();
        packs.append({id,
                      {{.packProductId = id, .componentProductId = QStringLiteral("p-%1").arg(i + 1), .quantity = 2.0},
                       {.packProductId = id, .componentProductId = QStringLiteral("p-%1").arg(i + 2), .quantity = 1.0}}});
      }
    }
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    db::BrandsDao::upsertAll(c, brands);
    db::ProductsDao::upsertAll(c, rows);
    for (const auto& [id, items] : packs) db::ProductsDao::replacePackItems(c, id, items);
    c.exec(QStringLiteral("COMMIT"));
    return file;
  }();
  return path;
}

void BM_FirstPage_Repository_Bare(benchmark::State& state) {
  SqliteConnection c(brandedCatalogueFile());
  for (auto _ : state) {
    ProductListing page = ProductRepositoryImpl::listProducts(c, kOrg, QString(), 1, 50);
    benchmark::DoNotOptimize(page);
  }
}

// The limit: the page's rows with their brand names, by one statement.
void BM_FirstPage_OneStatement_Bare(benchmark::State& state) {
  SqliteConnection c(brandedCatalogueFile());
  const QString sql = QStringLiteral(
      "SELECT p.*, b.name AS brand_name FROM products p LEFT JOIN brands b ON b.id = p.brand_id "
      "WHERE p.org_id = ? AND p.active = 1 ORDER BY p.name ASC LIMIT 50");
  for (auto _ : state) {
    db::Statement st = c.prepare(sql);
    st.bind(1, kOrg);
    db::StatementRowReader row(st.handle());
    const int brandColumn = row.indexOf("brand_name");
    QList<std::pair<db::Product, QString>> rows;
    while (st.step()) rows.append({db::tables::products().map(row), st.text(brandColumn)});
    benchmark::DoNotOptimize(rows);
  }
}

void BM_FirstPage_Repository_RoundTrip(benchmark::State& state) {
  app();
  auto database = std::make_shared<db::AppDatabase>(brandedCatalogueFile());
  ProductRepositoryImpl repository(nullptr, database);
  for (auto _ : state) {
    ProductListing page = roundTrip(repository.listProducts(kOrg, QString(), 1, 50));
    benchmark::DoNotOptimize(page);
  }
  database->close();
}

}  // namespace

// The first page of a typed search ("l", "le", "lec"): one, two and three letters.
void BM_SearchPage_Repository_Bare(benchmark::State& state) {
  SqliteConnection c(brandedCatalogueFile());
  const QString text = QStringLiteral("lec").left(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ProductListing page = ProductRepositoryImpl::listProducts(c, kOrg, text, 1, 50);
    benchmark::DoNotOptimize(page);
  }
}

// A "load more" turn of a three-letter search ("lec", about 24,000 matches): pages 2 to
// 11 in turn, with the search's order kept from its first page as the repository keeps
// it, beside the same pages walked afresh (no order kept) and the bare statement of the
// matches' keys.
void BM_SearchLoadMore_KeptOrder_Bare(benchmark::State& state) {
  SqliteConnection c(brandedCatalogueFile());
  const QString text = QStringLiteral("lec");
  db::SearchOrder kept;
  ProductRepositoryImpl::listProducts(c, kOrg, text, 1, 50, {}, &kept);
  int turn = 0;
  for (auto _ : state) {
    ProductListing page = ProductRepositoryImpl::listProducts(c, kOrg, text, 2 + turn++ % 10, 50, {}, &kept);
    benchmark::DoNotOptimize(page);
  }
}

void BM_SearchLoadMore_Afresh_Bare(benchmark::State& state) {
  SqliteConnection c(brandedCatalogueFile());
  const QString text = QStringLiteral("lec");
  int turn = 0;
  for (auto _ : state) {
    ProductListing page = ProductRepositoryImpl::listProducts(c, kOrg, text, 2 + turn++ % 10, 50);
    benchmark::DoNotOptimize(page);
  }
}

// The floor of a search's page: the matches' rowids and names straight from the trigram
// index, with no order, count or rows.
void BM_SearchStatement_Bare(benchmark::State& state) {
  SqliteConnection c(brandedCatalogueFile());
  const QString match = db::WordSearch(QStringLiteral("lec")).trigramMatch();
  std::size_t found = 0;
  for (auto _ : state) {
    auto st = c.prepare(QStringLiteral("SELECT p.rowid, p.name FROM products_fts f CROSS JOIN products p "
                                       "ON p.rowid = f.rowid WHERE products_fts MATCH ? AND p.org_id = ?"));
    st.bindAll(match, kOrg);
    found = 0;
    while (st.step()) ++found;
  }
  state.counters["rows"] = static_cast<double>(found);
}

// The first page of the three-letter search through the worker and back, as the
// catalogue page asks for it (a new search: its order walked).
void BM_SearchPage_Repository_RoundTrip(benchmark::State& state) {
  app();
  auto database = std::make_shared<db::AppDatabase>(brandedCatalogueFile());
  const QString text = QStringLiteral("lec");
  for (auto _ : state) {
    ProductRepositoryImpl repository(nullptr, database);
    ProductListing page = roundTrip(repository.listProducts(kOrg, text, 1, 50));
    benchmark::DoNotOptimize(page);
  }
  database->close();
}

BENCHMARK(BM_SearchLoadMore_KeptOrder_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchLoadMore_Afresh_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchStatement_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPage_Repository_RoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPage_Repository_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPage_Repository_Bare)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPage_OneStatement_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPage_Repository_RoundTrip)->Unit(benchmark::kMillisecond);
