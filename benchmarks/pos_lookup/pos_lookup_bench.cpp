// A scanned barcode to a cart line at its price-list price, on the 100,000 generated
// products of the database benchmarks with a price list covering every tenth product,
// next to the bare barcode lookup in the same run, and a scale label's PLU found among
// PLUs stored with leading zeros (every fiftieth product is weighed). "Bare" runs on a connection like the
// worker's; "RoundTrip" goes through the worker and back to the event loop. The priced
// line is one worker job: the product row, its price-list entry, the entity and the line.
// The search window's two-word search (found, priced, merged and ordered, as the worker
// does it) runs on 100,000 and 1,000,000 products, beside the bare trigram-index query of
// the same two words on the same file; at 1,000,000 also through the worker and back,
// with the previous list freed on the UI thread or handed back to the worker.
#include "bench_catalogue.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/daos/promotions_dao.h"
#include "database/extensions/word_search.h"
#include "features/pos/data/pos_catalog_lookup.h"
#include "features/pos/domain/cart_item_entity.h"

#include <benchmark/benchmark.h>

using namespace morvia;
using namespace morvia::bench;
using morvia::db::SqliteConnection;

namespace {

using Code = PosCatalogLocalDatasource::Code;

// The catalogue with an active price-list entry for every tenth product, made once.
const QString& pricedCatalogueFile() {
  static const QString& path = []() -> const QString& {
    const QString& file = catalogueFile();
    SqliteConnection c(file);
    QList<db::PriceListItemsCompanion> entries;
    const QDateTime t(QDate(2026, 1, 1), QTime(8, 0));
    for (int i = 0; i < kProducts; i += 10)
      entries << db::PriceListItemsCompanion{.orgId = kOrg, .kind = QStringLiteral("product"),
                                             .itemId = QStringLiteral("p-%1").arg(i),
                                             .priceListId = QStringLiteral("pl-1"), .unitPriceCents = 990,
                                             .netPriceCents = 832, .active = true, .updatedAt = t};
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    db::PriceListDao::upsertAll(c, entries);
    // PLUs as shops type them, padded to the scale's five digits: "00001", "00002"...
    c.exec(QStringLiteral("UPDATE products SET scale_plu = substr('0000' || (CAST(substr(id, 3) AS INTEGER) / 50), -5) "
                          "WHERE CAST(substr(id, 3) AS INTEGER) % 50 = 0"));
    c.exec(QStringLiteral("COMMIT"));
    return file;
  }();
  return path;
}

QString barcode(int i) { return QStringLiteral("78%1").arg((i * 7919) % kProducts, 11, 10, QLatin1Char('0')); }

std::optional<CartItemEntity> pricedLine(SqliteConnection& c, const QString& code) {
  auto product = PosCatalogLocalDatasource::findByCode(c, kOrg, Code::barcode, code);
  if (!product) return std::nullopt;
  CartItemEntity line;
  line.product = std::move(product);
  return line;
}

void BM_BarcodeLookup_Bare(benchmark::State& state) {
  SqliteConnection c(pricedCatalogueFile());
  int i = 0;
  for (auto _ : state) {
    auto p = db::ProductsDao::findByBarcodeInOrg(c, kOrg, barcode(i++));
    benchmark::DoNotOptimize(p);
  }
}

void BM_PricedBarcodeLine_Bare(benchmark::State& state) {
  SqliteConnection c(pricedCatalogueFile());
  int i = 0;
  int64_t total = 0;
  for (auto _ : state) {
    auto line = pricedLine(c, barcode(i++));
    total += line->grossCents();
  }
  benchmark::DoNotOptimize(total);
}

// The PLU as a label gives it: without its leading zeros. The weighed products carry
// PLUs 1 to kProducts / 50 - 1 (the first one's "00000" is no PLU).
QString labelPlu(int i) { return QString::number((i * 7919) % (kProducts / 50 - 1) + 1); }

void BM_ScaleLabelLookup_Bare(benchmark::State& state) {
  SqliteConnection c(pricedCatalogueFile());
  int i = 0;
  for (auto _ : state) {
    auto p = PosCatalogLocalDatasource::findByCode(c, kOrg, Code::scalePlu, labelPlu(i++));
    if (!p) state.SkipWithError("a label found no product");
    benchmark::DoNotOptimize(p);
  }
}

void BM_BarcodeLookup_RoundTrip(benchmark::State& state) {
  app();
  db::AppDatabase database(pricedCatalogueFile());
  int i = 0;
  for (auto _ : state) {
    auto p = roundTrip(database.productsDao().findByBarcodeInOrg(kOrg, barcode(i++)));
    benchmark::DoNotOptimize(p);
  }
}

void BM_PricedBarcodeLine_RoundTrip(benchmark::State& state) {
  app();
  db::AppDatabase database(pricedCatalogueFile());
  int i = 0;
  int64_t total = 0;
  for (auto _ : state) {
    const QString code = barcode(i++);
    auto line = roundTrip(database.read([code](SqliteConnection& c) { return pricedLine(c, code); }));
    total += line->grossCents();
  }
  benchmark::DoNotOptimize(total);
}

constexpr auto kTwoWords = "leche descremada";

void BM_SearchHits_TwoWords_Bare(benchmark::State& state) {
  SqliteConnection c(catalogueFile(static_cast<int>(state.range(0))));
  std::size_t found = 0;
  for (auto _ : state) {
    auto hits = PosCatalogLocalDatasource::searchHits(c, kOrg, QString::fromLatin1(kTwoWords), true, true);
    found = hits ? hits->size() : 0;
  }
  state.counters["hits"] = static_cast<double>(found);
}

// The same through the database worker and back to the event loop, as the search
// window gets it: the worker's thread allocates the hits and the UI thread drops them.
void BM_SearchHits_TwoWords_RoundTrip(benchmark::State& state) {
  app();
  db::AppDatabase database(catalogueFile(static_cast<int>(state.range(0))));
  const QString query = QString::fromLatin1(kTwoWords);
  std::size_t found = 0;
  for (auto _ : state) {
    auto hits = roundTrip(database.read([query](SqliteConnection& c) {
      return PosCatalogLocalDatasource::searchHits(c, kOrg, query, true, true);
    }));
    found = hits ? hits->size() : 0;
  }
  state.counters["hits"] = static_cast<double>(found);
}

// The same, with each list handed back to the worker to be freed once the next search
// is asked for, as the search window does: the CPU column is the UI thread's share.
void BM_SearchHits_TwoWords_RoundTrip_FreedOnWorker(benchmark::State& state) {
  app();
  db::AppDatabase database(catalogueFile(static_cast<int>(state.range(0))));
  const QString query = QString::fromLatin1(kTwoWords);
  std::size_t found = 0;
  std::optional<QList<PosSearchHit>> shown;
  for (auto _ : state) {
    auto next = database.read([query](SqliteConnection& c) {
      return PosCatalogLocalDatasource::searchHits(c, kOrg, query, true, true);
    });
    if (shown) database.dropOnWorker(std::move(*shown));
    shown = roundTrip(next);
    found = shown ? shown->size() : 0;
  }
  if (shown) database.dropOnWorker(std::move(*shown));
  state.counters["hits"] = static_cast<double>(found);
}

// The yardstick: the rows whose folded text has both words' trigrams, straight from the
// index, with no check, pricing or order.
void BM_TrigramQuery_TwoWords_Bare(benchmark::State& state) {
  SqliteConnection c(catalogueFile(static_cast<int>(state.range(0))));
  const QString match = db::WordSearch(QString::fromLatin1(kTwoWords)).trigramMatch();
  std::size_t found = 0;
  for (auto _ : state) {
    auto st = c.prepare(QStringLiteral("SELECT p.id FROM products_fts f CROSS JOIN products p ON p.rowid = f.rowid "
                                       "WHERE products_fts MATCH ? AND p.org_id = ?"));
    st.bindAll(match, kOrg);
    found = 0;
    while (st.step()) ++found;
  }
  state.counters["rows"] = static_cast<double>(found);
}

}  // namespace

BENCHMARK(BM_SearchHits_TwoWords_Bare)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchHits_TwoWords_RoundTrip)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchHits_TwoWords_RoundTrip_FreedOnWorker)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TrigramQuery_TwoWords_Bare)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BarcodeLookup_Bare)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PricedBarcodeLine_Bare)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScaleLabelLookup_Bare)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BarcodeLookup_RoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PricedBarcodeLine_RoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
