// The hot product reads and the bulk write of the catalogue on 100,000 generated
// products. "Bare" runs the data-access core on a connection like the worker's;
// "RoundTrip" goes through the worker and back to the UI thread's event loop;
// "CApi" is the yardstick of the bulk write: the same rows and columns that the DAO
// writes, already in SQLite's form, through one prepared statement of the C API in one
// transaction. The program pins its time zone (date-time columns are converted from
// local time, whose cost depends on the zone's rules).
#include "bench_catalogue.h"
#include "core/providers/on_ui.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/extensions/word_search.h"
#include "database/schema_setup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <variant>
#include <vector>

using namespace morvia;
using namespace morvia::db;

namespace {

using morvia::bench::app;
using morvia::bench::catalogueFile;
using morvia::bench::generated;
using morvia::bench::kOrg;
using morvia::bench::kProducts;
using morvia::bench::roundTrip;

void BM_BarcodeLookup_Bare(benchmark::State& state) {
  SqliteConnection c(catalogueFile());
  int i = 0;
  for (auto _ : state) {
    auto p = ProductsDao::findByBarcodeInOrg(c, kOrg, QStringLiteral("78%1").arg((i++ * 7919) % kProducts, 11, 10, QLatin1Char('0')));
    benchmark::DoNotOptimize(p);
  }
}

void BM_BarcodeLookup_RoundTrip(benchmark::State& state) {
  app();
  AppDatabase db(catalogueFile());
  int i = 0;
  for (auto _ : state) {
    auto p = roundTrip(db.productsDao().findByBarcodeInOrg(
        kOrg, QStringLiteral("78%1").arg((i++ * 7919) % kProducts, 11, 10, QLatin1Char('0'))));
    benchmark::DoNotOptimize(p);
  }
}

const QString kTwoWords = QStringLiteral("leche descremada");

// The floor of the search: its statement alone (the trigram index, then the words'
// conditions), stepped through the C API reading each match's rowid and name.
void BM_TwoWordSearch_Statement(benchmark::State& state) {
  SqliteConnection c(catalogueFile(static_cast<int>(state.range(0))));
  const WordSearch words(kTwoWords);
  Statement st = c.prepare(QStringLiteral("SELECT products.rowid, products.name FROM products_fts CROSS JOIN products "
                                          "ON products.rowid = products_fts.rowid WHERE products_fts MATCH ? "
                                          "AND products.org_id = ? AND products.active = 1") +
                           words.filterSql(QStringLiteral("products.")));
  std::size_t found = 0;
  for (auto _ : state) {
    sqlite3_reset(st.handle());
    st.bind(1, words.trigramMatch());
    st.bind(2, kOrg);
    words.bindFilter(st, 3);
    found = 0;
    while (st.step()) {
      benchmark::DoNotOptimize(sqlite3_column_text(st.handle(), 1));
      ++found;
    }
  }
  state.counters["rows"] = static_cast<double>(found);
}

void BM_TwoWordSearch_Bare(benchmark::State& state) {
  SqliteConnection c(catalogueFile(static_cast<int>(state.range(0))));
  std::size_t found = 0;
  for (auto _ : state) found = ProductsDao::search(c, kOrg, kTwoWords).size();
  state.counters["rows"] = static_cast<double>(found);
}

void BM_TwoWordSearch_RoundTrip(benchmark::State& state) {
  app();
  AppDatabase db(catalogueFile(static_cast<int>(state.range(0))));
  std::size_t found = 0;
  for (auto _ : state) found = roundTrip(db.productsDao().search(kOrg, kTwoWords)).size();
  state.counters["rows"] = static_cast<double>(found);
}

void BM_BulkUpsert_Bare(benchmark::State& state) {
  const QList<ProductsCompanion> rows = generated(1);
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    auto c = std::make_unique<SqliteConnection>(dir.filePath(QStringLiteral("bulk.sqlite")));
    prepareSchema(*c);
    state.ResumeTiming();
    c->exec(QStringLiteral("BEGIN IMMEDIATE"));
    ProductsDao::upsertAll(*c, rows);
    c->exec(QStringLiteral("COMMIT"));
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
}

// The DAO's rows in SQLite's form: the upsert text the DAO issues and each row's values.
struct CApiRows {
  std::string sql;
  std::vector<std::vector<std::variant<std::monostate, qint64, double, std::string>>> values;
};

CApiRows capiRows(const QList<ProductsCompanion>& rows) {
  CApiRows out;
  out.values.reserve(rows.size());
  for (const auto& r : rows) {
    const ColumnMap columns = ProductsDao::withSearch(r, {}).toColumns();
    if (out.sql.empty()) {
      std::string names, marks, sets;
      for (const auto& e : columns) {
        // Appended piece by piece: GCC 12's -Wrestrict misreads "\"" + std::string(...).
        std::string n;
        n.append(1, '"').append(e.name).append(1, '"');
        names += (names.empty() ? "" : ", ") + n;
        marks += marks.empty() ? "?" : ", ?";
        if (e.name != "id") sets += (sets.empty() ? "" : ", ") + n + " = excluded." + n;
      }
      out.sql = "INSERT INTO \"products\" (" + names + ") VALUES (" + marks + ") ON CONFLICT (\"id\") DO UPDATE SET " + sets;
    }
    auto& row = out.values.emplace_back();
    for (const auto& e : columns) {
      switch (e.value.type()) {
        case SqlValue::Type::Integer: row.emplace_back(e.value.integer()); break;
        case SqlValue::Type::Real: row.emplace_back(e.value.real()); break;
        case SqlValue::Type::Text: row.emplace_back(e.value.text().toStdString()); break;
        default: row.emplace_back(std::monostate{}); break;
      }
    }
  }
  return out;
}

void BM_BulkUpsert_CApi(benchmark::State& state) {
  const CApiRows rows = capiRows(generated(1));
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bulk.sqlite"));
    { SqliteConnection c(path); prepareSchema(c); }
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    state.ResumeTiming();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v3(db, rows.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    for (const auto& row : rows.values) {
      int i = 0;
      for (const auto& v : row) {
        ++i;
        if (const auto* n = std::get_if<qint64>(&v)) sqlite3_bind_int64(st, i, *n);
        else if (const auto* d = std::get_if<double>(&v)) sqlite3_bind_double(st, i, *d);
        else if (const auto* t = std::get_if<std::string>(&v)) sqlite3_bind_text(st, i, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
        else sqlite3_bind_null(st, i);
      }
      if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_close_v2(db);
    state.ResumeTiming();
  }
}

void BM_BulkUpsert_RoundTrip(benchmark::State& state) {
  app();
  const QList<ProductsCompanion> rows = generated(2);
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    auto db = std::make_unique<AppDatabase>(dir.filePath(QStringLiteral("bulk.sqlite")));
    roundTrip(db->productsDao().countByOrg(kOrg));  // opened and created before timing
    state.ResumeTiming();
    QFuture<void> written = db->productsDao().upsertAll(rows);
    roundTrip(db->productsDao().countByOrg(kOrg));  // the worker runs its jobs in order: the write is done
    written.waitForFinished();                       // and a failed one stops the benchmark
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_BarcodeLookup_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarcodeLookup_RoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoWordSearch_Statement)->Arg(kProducts)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoWordSearch_Bare)->Arg(kProducts)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoWordSearch_RoundTrip)->Arg(kProducts)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkUpsert_CApi)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BulkUpsert_Bare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BulkUpsert_RoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);
