// The products pull of 100,000 products from the gRPC test server on loopback into an
// empty database file, next to the bare bulk upsert of the same rows through the worker
// in the same run. The pull's "max_ui_block_ms" counter is the longest time the event
// loop went without turning while the pull ran (the user-interface thread's stall);
// "max_ui_busy_ms" is the most processor time the thread spent within one gap, which a
// loaded machine does not inflate. The argument is the number of other cores kept busy
// (spinning threads) while the pull runs: a till also runs other programs.
//
// BM_ProductsPull_WritesAndMemory pulls a large catalogue (the argument: products) while
// the device record is saved again and again, as enrolment saves it: "write_wait_median_ms"
// and "write_wait_max_ms" are how long one save made while the slices were being written
// took from its call to its result on the UI thread, to be held against "slice_median_ms"
// and "slice_max_ms", the time from one slice's end to the next one's (a save waits for
// one slice at most; before, it waited for the whole write). "rss_before_mb", "rss_peak_mb" and
// "rss_after_mb" are the process's anonymous resident memory (RssAnon) before the pull,
// at its highest during it, and once the pull and what it left to the background pool are
// done. MORVIA_BENCH_PULL_MILLION=1 adds a run of 1,000,000 products.
//
// BM_ProductsPull_ScanWait scans at the counter while the 100,000-product pull writes its
// slices: one scan at a time, each the counter's three jobs one after the other (the
// product read, the promotions read, the cart's one write through the counter's own
// datasource), each posted once the one before is back on the UI thread. "scan_wait_median_ms"
// and "scan_wait_max_ms" are a scan's time from its first job to its write's answer, to be
// held against "slice_median_ms". The argument is the worker's grace in milliseconds: 0 is
// a slice that gives way only to jobs already queued (the jobs of a scan then each waited
// for a slice), 40 the program's.
#include "bench_catalogue.h"
#include "core/grpc/client_channel.h"
#include "core/grpc/grpc_providers.h"
#include "core/providers/core_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/security/security_providers.h"
#include "core/security/signing_material_vault.h"
#include "core/session/session_local_datasource.h"
#include "database/app_database.h"
#include "database/daos/device_info_dao.h"
#include "database/daos/products_dao.h"
#include "database/database_providers.h"
#include "core/providers/future_steps.h"
#include "database/worker/query_executor.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"
#include "grpc/grpc_test_server.h"
#include "grpc/sync_pull_messages.h"
#include "platform/background_pool.h"
#include "test_preferences.h"
#include "ui_watchdog.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>
#include <grpcpp/channel.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace morvia;
using namespace morvia::bench;

namespace {

// The answer of `count` products, made once per size.
const product::ListProductsResponse& pulledAnswer(int count) {
  static std::map<int, product::ListProductsResponse> answers;
  auto it = answers.find(count);
  if (it == answers.end()) it = answers.emplace(count, test::syncProducts(count)).first;
  return it->second;
}

const product::ListProductsResponse& pulledAnswer() { return pulledAnswer(kProducts); }

test::GrpcTestServer& benchServer() {
  static test::GrpcTestServer* server = [] {
    auto* s = new test::GrpcTestServer();
    s->reply(test::kProductsSyncPath, pulledAnswer());
    return s;
  }();
  return *server;
}

// The rows the pull writes, made from the same messages outside the timing.
QList<db::ProductsCompanion> sameRows() {
  QList<db::ProductsCompanion> rows;
  const QDateTime at(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
  for (const auto& p : pulledAnswer().products()) {
    rows.append(db::ProductsCompanion{.id = QString::fromStdString(p.id()), .orgId = QString::fromStdString(p.org_id()),
                                      .sku = QString::fromStdString(p.sku()), .name = QString::fromStdString(p.name()),
                                      .barcode = std::nullopt, .brandId = std::nullopt,
                                      .unitPriceCents = qint64(p.unit_price_cents()),
                                      .netPriceCents = qint64(p.net_price_cents()), .costCents = qint64(0),
                                      .taxRatePct = p.tax_rate_pct(), .isTaxExempt = false, .isPack = false,
                                      .saleType = QStringLiteral("unit"), .priceUnit = QStringLiteral("unit"),
                                      .stockUnit = QStringLiteral("unit"), .saleUnit = QStringLiteral("unit"),
                                      .scalePlu = std::nullopt, .isPinned = false, .minSaleQty = std::nullopt,
                                      .categoryId = QString::fromStdString(p.category_id()),
                                      .categoryName = QString::fromStdString(p.category().name()),
                                      .categoryPath = QString::fromStdString(p.category().path()),
                                      .categorySlug = QString::fromStdString(p.category().slug()),
                                      .imagePath = std::nullopt, .active = true, .createdAt = at, .updatedAt = at});
  }
  return rows;
}

// Keeps `count` cores busy until destroyed.
class BusyCores {
 public:
  explicit BusyCores(int count) {
    for (int i = 0; i < count; ++i)
      threads_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
  }
  ~BusyCores() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// A scope that pulls from `server` into a fresh file in `dir`.
std::unique_ptr<Scope> pullScope(test::GrpcTestServer& server, const QTemporaryDir& dir,
                                 const std::shared_ptr<test::TestPreferences>& prefs) {
  auto scope = std::make_unique<Scope>();
  // Connected before the timing, as the app's sync channel is long before a catalogue
  // pull. With the test authority added to the trusted roots, the first call of a new
  // channel parses the whole root bundle on the calling thread: a cost of connecting
  // (tens of milliseconds), not of pulling, which would otherwise show as the stall.
  auto channel = server.channel();
  channel->channelForCall()->WaitForConnected(std::chrono::system_clock::now() + std::chrono::seconds(10));
  scope->overrideValue(grpcChannelProvider, channel);
  scope->overrideValue(sessionLocalDatasourceProvider,
                       std::make_shared<SessionLocalDatasource>([prefs] { return prefs.get(); }));
  scope->overrideValue<platform::PreferencesService>(preferencesServiceProvider, prefs);
  scope->overrideValue(db::databasePathProvider, std::make_shared<QString>(dir.filePath(QStringLiteral("pull.sqlite"))));
  // The certificate pull is not run here: a vault without a key store will do.
  scope->overrideValue(signingMaterialVaultProvider, std::make_shared<SigningMaterialVault>(nullptr));
  return scope;
}

void BM_ProductsPull_FromServer(benchmark::State& state) {
  app();
  auto& server = benchServer();
  UiStall worst;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    auto prefs = std::make_shared<test::TestPreferences>();
    auto scope = pullScope(server, dir, prefs);
    auto runner = scope->read(syncRunnerProvider);
    roundTrip(scope->read(db::appDatabaseProvider)->productsDao().countByOrg(kOrg));  // the file is open
    auto busy = std::make_unique<BusyCores>(static_cast<int>(state.range(0)));
    state.ResumeTiming();

    auto outcome = runner->runEntity(QStringLiteral("products"), kOrg);
    const UiStall stall = longestBlockUntil([&] { return outcome.isFinished(); });
    worst.wallMs = std::max(worst.wallMs, stall.wallMs);
    worst.busyMs = std::max(worst.busyMs, stall.busyMs);

    state.PauseTiming();
    busy.reset();
    if (!outcome.result() || outcome.result()->applied != kProducts) state.SkipWithError("the pull did not apply every row");
    scope.reset();
    state.ResumeTiming();
  }
  state.counters["max_ui_block_ms"] = worst.wallMs;
  state.counters["max_ui_busy_ms"] = worst.busyMs;
}

void BM_ProductsUpsert_Bare(benchmark::State& state) {
  app();
  const QList<db::ProductsCompanion> rows = sameRows();
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    auto database = std::make_unique<db::AppDatabase>(dir.filePath(QStringLiteral("bare.sqlite")));
    roundTrip(database->productsDao().countByOrg(kOrg));
    state.ResumeTiming();

    roundTrip(database->productsDao().upsertAll(rows).then(QtFuture::Launch::Sync, [] { return true; }));

    state.PauseTiming();
    database->close();
    database.reset();
    state.ResumeTiming();
  }
}

// The process's anonymous resident memory (RssAnon), in megabytes.
double rssAnonMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssAnon:", 0) == 0) return std::strtod(line.c_str() + 8, nullptr) / 1024.0;
  }
  return 0;
}

// Samples RssAnon every few milliseconds until destroyed; keeps the highest.
class RssPeak {
 public:
  RssPeak() : peak_(rssAnonMb()), thread_([this] {
    while (!stop_.load()) {
      const double now = rssAnonMb();
      double seen = peak_.load();
      while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }) {}
  ~RssPeak() {
    stop_ = true;
    thread_.join();
  }
  double peak() const { return peak_.load(); }

 private:
  std::atomic<double> peak_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_ProductsPull_WritesAndMemory(benchmark::State& state) {
  app();
  const int count = static_cast<int>(state.range(0));
  auto& server = benchServer();
  server.reply(test::kProductsSyncPath, pulledAnswer(count));
  std::vector<double> waits;
  std::vector<double> slices;
  double before = 0;
  double peak = 0;
  double after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    auto prefs = std::make_shared<test::TestPreferences>();
    auto scope = pullScope(server, dir, prefs);
    // The program's slicing, with the time between slices written down.
    QElapsedTimer sinceSlice;
    auto slicing = std::make_shared<PullSlicing>();
    bool writing = false;
    slicing->between = [&](int written) {
      if (written > 1) slices.push_back(sinceSlice.nsecsElapsed() / 1e6);
      sinceSlice.restart();
      writing = true;
    };
    scope->overrideValue(pullSlicingProvider, slicing);
    auto runner = scope->read(syncRunnerProvider);
    auto database = scope->read(db::appDatabaseProvider);
    roundTrip(database->productsDao().countByOrg(kOrg));  // the file is open
    db::DeviceInfoDao devices(*database);
    const db::DeviceInfoLocalCompanion record{.id = QStringLiteral("device-1"), .storeId = QStringLiteral("store-1"),
                                              .name = QStringLiteral("Caja 1"),
                                              .certFingerprint = QStringLiteral("ab:cd"),
                                              .createdAt = QStringLiteral("2026-02-10T09:00:00Z")};
    before = rssAnonMb();
    auto sampler = std::make_unique<RssPeak>();
    state.ResumeTiming();

    auto outcome = runner->runEntity(QStringLiteral("products"), kOrg);
    // One save at a time, the next a few milliseconds after the last one answered.
    QObject context;
    bool saving = false;
    bool savedWhileWriting = false;
    QElapsedTimer saveClock;
    QTimer saves;
    saves.setInterval(5);
    QObject::connect(&saves, &QTimer::timeout, [&] {
      if (saving || outcome.isFinished()) return;
      saving = true;
      savedWhileWriting = writing;
      saveClock.restart();
      onUi(
          devices.save(record), &context,
          [&] {
            if (savedWhileWriting) waits.push_back(saveClock.nsecsElapsed() / 1e6);
            saving = false;
          },
          [&](const Failure&) { saving = false; });
    });
    saveClock.start();
    saves.start();
    longestBlockUntil([&] { return outcome.isFinished() && !saving; });
    saves.stop();

    state.PauseTiming();
    if (!outcome.result() || outcome.result()->applied != count) state.SkipWithError("the pull did not apply every row");
    // What the pull left to the pool (the answer freed, the memory handed back) is done.
    backgroundPool()->waitForDone();
    peak = std::max(peak, sampler->peak());
    sampler.reset();
    after = rssAnonMb();
    database.reset();
    runner.reset();
    scope.reset();
    state.ResumeTiming();
  }
  server.reply(test::kProductsSyncPath, pulledAnswer());  // what the other benchmarks pull
  state.counters["write_wait_median_ms"] = median(waits);
  state.counters["write_wait_max_ms"] = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
  state.counters["writes"] = double(waits.size());
  state.counters["slice_median_ms"] = median(slices);
  state.counters["slice_max_ms"] = slices.empty() ? 0 : *std::max_element(slices.begin(), slices.end());
  state.counters["rss_before_mb"] = before;
  state.counters["rss_peak_mb"] = peak;
  state.counters["rss_after_mb"] = after;
}

void BM_ProductsPull_ScanWait(benchmark::State& state) {
  app();
  auto& server = benchServer();
  std::vector<double> waits;
  std::vector<double> slices;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    auto prefs = std::make_shared<test::TestPreferences>();
    auto scope = pullScope(server, dir, prefs);
    QElapsedTimer sinceSlice;
    auto slicing = std::make_shared<PullSlicing>();
    bool writing = false;
    slicing->between = [&](int written) {
      if (written > 1) slices.push_back(sinceSlice.nsecsElapsed() / 1e6);
      sinceSlice.restart();
      writing = true;
    };
    scope->overrideValue(pullSlicingProvider, slicing);
    auto runner = scope->read(syncRunnerProvider);
    auto database = scope->read(db::appDatabaseProvider);
    database->executor().worker().setGrace(std::chrono::milliseconds(state.range(0)));
    roundTrip(database->productsDao().countByOrg(kOrg));  // the file is open
    ActiveSaleLocalDatasource sales(database);
    state.ResumeTiming();

    auto outcome = runner->runEntity(QStringLiteral("products"), kOrg);
    QObject context;
    bool scanning = false;
    int scans = 0;
    QElapsedTimer scanClock;
    QTimer scanner;
    scanner.setInterval(5);
    QObject::connect(&scanner, &QTimer::timeout, [&] {
      if (scanning || !writing || outcome.isFinished()) return;
      scanning = true;
      scanClock.restart();
      const QString code = QStringLiteral("p-%1").arg(++scans);
      QFuture<std::int64_t> product = database->read([code](db::SqliteConnection& c) {
        db::Statement st = c.prepare(QStringLiteral("SELECT COUNT(*) FROM products WHERE id = ?"));
        st.bind(1, code);
        st.step();
        return st.int64(0);
      });
      QFuture<std::int64_t> promotions = thenOnUi(product, &context, [database](std::int64_t) {
        return database->read([](db::SqliteConnection& c) {
          db::Statement st = c.prepare(QStringLiteral("SELECT COUNT(*) FROM promotions WHERE active = 1"));
          st.step();
          return st.int64(0);
        });
      });
      QFuture<void> written = thenOnUi(promotions, &context, [&sales, scans](std::int64_t) {
        CartItemEntity line;
        ProductEntity item;
        item.id = QStringLiteral("p-%1").arg(scans);
        item.name = QStringLiteral("Producto");
        item.unitPriceCents = 99000;
        line.product = item;
        CartWrite write;
        write.saleId = QStringLiteral("sale-%1").arg(scans);
        write.create = NewSale{QStringLiteral("device-1"), std::nullopt, QStringLiteral("store-1")};
        write.upserts = {{QStringLiteral("line-%1").arg(scans), line}};
        write.items = {line};
        return sales.saveCart(write);
      });
      onUi(
          written, &context,
          [&] {
            if (!outcome.isFinished()) waits.push_back(scanClock.nsecsElapsed() / 1e6);
            scanning = false;
          },
          [&](const Failure&) { scanning = false; });
    });
    scanner.start();
    longestBlockUntil([&] { return outcome.isFinished() && !scanning; });
    scanner.stop();

    state.PauseTiming();
    if (!outcome.result() || outcome.result()->applied != kProducts) state.SkipWithError("the pull did not apply every row");
    backgroundPool()->waitForDone();
    database.reset();
    runner.reset();
    scope.reset();
    state.ResumeTiming();
  }
  state.counters["scan_wait_median_ms"] = median(waits);
  state.counters["scan_wait_max_ms"] = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
  state.counters["scans"] = double(waits.size());
  state.counters["slice_median_ms"] = median(slices);
}

void largePullSizes(benchmark::internal::Benchmark* b) {
  b->Arg(kProducts);
  if (const char* million = std::getenv("MORVIA_BENCH_PULL_MILLION"); million && *million == '1') b->Arg(1000000);
}

}  // namespace

BENCHMARK(BM_ProductsPull_WritesAndMemory)->Apply(largePullSizes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProductsPull_ScanWait)->Arg(0)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProductsUpsert_Bare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProductsPull_FromServer)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
