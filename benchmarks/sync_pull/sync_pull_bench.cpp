// The products pull of 100,000 products from the gRPC test server on loopback into an
// empty database file, next to the bare bulk upsert of the same rows through the worker
// in the same run. The pull's "max_ui_block_ms" counter is the longest time the event
// loop went without turning while the pull ran (the user-interface thread's stall);
// "max_ui_busy_ms" is the most processor time the thread spent within one gap, which a
// loaded machine does not inflate. The argument is the number of other cores kept busy
// (spinning threads) while the pull runs: a till also runs other programs.
#include "bench_catalogue.h"
#include "core/grpc/client_channel.h"
#include "core/grpc/grpc_providers.h"
#include "core/providers/core_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/security/security_providers.h"
#include "core/security/signing_material_vault.h"
#include "core/session/session_local_datasource.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/database_providers.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"
#include "grpc/grpc_test_server.h"
#include "grpc/sync_pull_messages.h"
#include "test_preferences.h"
#include "ui_watchdog.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <benchmark/benchmark.h>
#include <grpcpp/channel.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

using namespace morvia;
using namespace morvia::bench;

namespace {

const product::ListProductsResponse& pulledAnswer() {
  static const product::ListProductsResponse answer = test::syncProducts(kProducts);
  return answer;
}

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

void BM_ProductsPull_FromServer(benchmark::State& state) {
  app();
  auto& server = benchServer();
  UiStall worst;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    auto prefs = std::make_shared<test::TestPreferences>();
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

}  // namespace

BENCHMARK(BM_ProductsUpsert_Bare)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProductsPull_FromServer)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
