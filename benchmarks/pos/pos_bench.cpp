// The counter's hot paths on a real database file, through the sale notifier and the
// database worker, waiting on the event loop as the selling screen does:
//   Scan:   one scanned product into a 30-line cart with 100 or 1,000 active promotions,
//           until the new state is published (line write, promotion refresh, totals);
//   Submit: completing a 10-line sale, or a 500-line one with 1,000 promotions, with two
//           payments, until its SubmitResult;
//   Commit: one row in one durable commit on a plain connection, the yardstick.
// Each runs with the rollback journal and with WAL, both with synchronous FULL.
#include "core/providers/on_ui.h"
#include "database/app_database.h"
#include "database/daos/promotions_dao.h"
#include "database/schema_setup.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/dte/domain/dte_services.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "features/printing/domain/print_services.h"
#include "features/promotions/data/promotion_repository.h"
#include "features/sync/domain/sale_sync_services.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

using namespace morvia;

namespace {

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "morvia_pos_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

// Runs the event loop until the future has finished (as the screen's loop would).
template <class T>
void wait(const QFuture<T>& future) {
  QEventLoop loop;
  QFutureWatcher<T> watcher;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(future);  // a finished future still reports through the loop
  loop.exec();
}

const char* journalOf(const benchmark::State& state) { return state.range(0) == 1 ? "WAL" : "DELETE"; }

ProductEntity product(int i) {
  ProductEntity p;
  p.id = QStringLiteral("p%1").arg(i);
  p.orgId = QStringLiteral("o1");
  p.name = QStringLiteral("Producto %1").arg(i);
  p.sku = QStringLiteral("SKU%1").arg(i);
  p.unitPriceCents = 1000 + 37 * i;
  p.categoryId = QStringLiteral("c%1").arg(i % 5);
  return p;
}

// A selling counter over a fresh file in the given journal mode.
struct Counter {
  QTemporaryDir dir;
  std::shared_ptr<db::AppDatabase> database;
  std::unique_ptr<PosNotifier> pos;

  explicit Counter(const char* journal) {
    app();
    database = std::make_shared<db::AppDatabase>(dir.filePath(QStringLiteral("pelmar_db.sqlite")),
                                                 std::make_shared<SystemClock>());
    wait(database->rawSelect(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(journal))));
    wait(database->rawSelect(QStringLiteral("PRAGMA synchronous=FULL")));
    PosDependencies deps;
    deps.database = database;
    deps.sales = std::make_shared<ActiveSaleLocalDatasource>(database);
    deps.cashSessions = std::make_shared<CashSessionActions>(database);
    deps.promotions = std::make_shared<PromotionRepository>(database);
    deps.clock = std::make_shared<SystemClock>();
    deps.orgId = [] { return QStringLiteral("o1"); };
    deps.isOnline = [] { return true; };
    deps.boletaEmission = std::make_shared<IdleBoletaEmissionService>();
    deps.facturaEmission = std::make_shared<IdleFacturaEmissionService>();
    deps.boletaPrint = std::make_shared<IdleBoletaPrintService>();
    deps.facturaPrint = std::make_shared<IdleFacturaThermalPrintService>();
    deps.saleSync = std::make_shared<IdleSaleSyncNotifier>();
    deps.folios = std::make_shared<IdleFolioOrchestrator>();
    deps.outbox = std::make_shared<IdleDteOutboxService>();
    pos = std::make_unique<PosNotifier>(std::move(deps));
    wait(pos->init(QStringLiteral("d1"), QStringLiteral("st1")));
  }
  ~Counter() {
    pos.reset();
    database->close();
  }

  // `count` percentage promotions, each on a few of the first `products` products, a
  // quarter of them on categories.
  void promotions(int count, int products = 40) {
    const QDateTime t(QDate(2025, 1, 1), QTime(8, 0));
    QList<db::PromotionsCompanion> rows;
    for (int i = 0; i < count; ++i)
      rows.append({.id = QStringLiteral("promo%1").arg(i), .orgId = "o1", .name = QStringLiteral("Promo %1").arg(i),
                   .rewardType = "percentage", .rewardPct = 1.0 + i % 10, .priority = i, .createdAt = t,
                   .updatedAt = t});
    wait(database->promotionsDao().upsertAll(rows));
    for (int i = 0; i < count; ++i) {
      const QString id = QStringLiteral("promo%1").arg(i);
      db::PromotionTargetsCompanion target{.id = id + "-t", .promotionId = id};
      if (i % 4 == 0) {
        target.matchType = QStringLiteral("category");
        target.matchIds = QStringLiteral("c%1").arg(i % 5);
      } else {
        target.matchType = QStringLiteral("product");
        target.matchIds =
            QStringLiteral("p%1,p%2,p%3").arg(i % products).arg((i * 7) % products).arg((i * 13) % products);
      }
      wait(database->promotionsDao().replaceChildren(id, {}, {target}));
    }
  }
};

void BM_ScanIntoFullCart(benchmark::State& state) {
  Counter counter(journalOf(state));
  counter.promotions(static_cast<int>(state.range(1)));
  for (int i = 0; i < 30; ++i) wait(counter.pos->addProduct(product(i)));
  int next = 0;
  for (auto _ : state) {
    // A product already in the cart: the cart keeps its 30 lines.
    wait(counter.pos->addProduct(product(next++ % 30)));
  }
  if (counter.pos->state().items.size() != 30) state.SkipWithError("the cart lost its shape");
}

void BM_SubmitSale(benchmark::State& state) {
  Counter counter(journalOf(state));
  const int lines = static_cast<int>(state.range(1));
  counter.promotions(static_cast<int>(state.range(2)), lines);
  const QList<PaymentEntity> payments{{"cash", 10000, 500, std::nullopt}, {"card_debit", 5000, 0, QString("op")}};
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < lines; ++i) wait(counter.pos->addProduct(product(i)));
    state.ResumeTiming();
    auto result = counter.pos->submit(std::nullopt, SaleDocType::boletaAfecta, payments);
    wait(result);
    if (!result.result().ok) state.SkipWithError("the sale was not completed");
  }
}

// The rows a 500-line sale under 1,000 promotions closes with (603 applied promotions
// over 12,006 line discounts, random version-4 ids), written on a plain connection over
// the program's schema with one prepared statement per table and one durable commit, in
// WAL: what the submit's closing write cannot go below. The tables grow by one sale per
// round, as they do under the submit benchmark.
void BM_BareClosingRows(benchmark::State& state) {
  QTemporaryDir dir;
  db::SqliteConnection c(dir.filePath(QStringLiteral("yardstick.sqlite")));
  db::prepareSchema(c);
  sqlite3* db = c.handle();
  sqlite3_stmt* promotion = nullptr;
  sqlite3_stmt* line = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO local_sale_promotions (id, sale_id, promotion_id, name, reward_type, discount_cents, "
                     "applied_at) VALUES (?, 's', ?, 'Promo', 'percentage', 100, '2026-01-01T08:00:00.000')",
                     -1, &promotion, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO local_sale_promotion_items (id, sale_promotion_id, sale_item_id, discount_cents, "
                     "free_qty) VALUES (?, ?, ?, 100, 0)",
                     -1, &line, nullptr);
  const auto uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); };
  const std::string item = uuid();
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int p = 0; p < 603; ++p) {
      const std::string id = uuid();
      sqlite3_bind_text(promotion, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(promotion, 2, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(promotion);
      sqlite3_reset(promotion);
      for (int l = 0; l < (p < 549 ? 20 : 19); ++l) {  // 12,006 in all
        const std::string lineId = uuid();
        sqlite3_bind_text(line, 1, lineId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(line, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(line, 3, item.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(line);
        sqlite3_reset(line);
      }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(promotion);
  sqlite3_finalize(line);
}

void BM_DurableCommitOfOneRow(benchmark::State& state) {
  QTemporaryDir dir;
  sqlite3* db = nullptr;
  sqlite3_open(dir.filePath(QStringLiteral("yardstick.sqlite")).toUtf8().constData(), &db);
  sqlite3_exec(db, (std::string("PRAGMA journal_mode=") + journalOf(state)).c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t (v) VALUES (?)", -1, &insert, nullptr);
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_text(insert, 1, "venta", -1, SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

}  // namespace

// First argument 0: rollback journal; 1: WAL. Scan: then the active promotions. Submit:
// then the sale's lines and the active promotions.
BENCHMARK(BM_ScanIntoFullCart)
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({1, 1000})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SubmitSale)
    ->Args({0, 10, 0})
    ->Args({1, 10, 0})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Filling 500 lines under 1,000 promotions takes a while, so fewer rounds.
BENCHMARK(BM_SubmitSale)
    ->Args({1, 500, 1000})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareClosingRows)->Unit(benchmark::kMicrosecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DurableCommitOfOneRow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
