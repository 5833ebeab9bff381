// A sale's boleta from the charge to the issued row: the sale's closing committed (its
// 10 lines, payment and pending document), then the sale's lines read, the signing
// material opened, the next folio peeked, the document signed by the library built here,
// the XML copy saved (on a worker thread), the folio taken and the row issued in one
// commit, and the log synced if that commit did not (every step is awaited on the event
// loop, as the program waits). Beside it, the bare signing call of the same request
// through the same binding. The database is a real file in a temporary folder. Beside
// the time, the commits and the durable ones (syncs of the write-ahead log, counted by a
// file layer in front of SQLite's) each boleta makes from the closing to issued.
#include "bench_wait.h"
#include "core/diagnostics/app_logger.h"
#include "core/grpc/grpc_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/security/security_providers.h"
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "database/app_database.h"
#include "database/dao/sync_counter.h"
#include "database/daos/tax_document_daos.h"
#include "database/database_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/dte/data/services/dte_documents_folder.h"
#include "features/dte/data/signer/sii_dte_signer.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "platform/future.h"
#include "platform/ready_future.h"
#include "runner/process_memory.h"
#include "runner/process_time_zone.h"
#include "taxsign_material.h"
#include "test_preferences.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>

#include <stdexcept>

using namespace morvia;

namespace {

class MemoryKeyStore final : public DeviceKeyStore {
 public:
  std::optional<QByteArray> key;
  Future<std::optional<QByteArray>> read() override { return readyFuture(key); }
  Future<void> write(const QByteArray& k) override {
    key = k;
    return readyFuture();
  }
};

using bench::awaitOnLoop;

struct World {
  QTemporaryDir dir;
  Scope scope;
  std::shared_ptr<test::TestPreferences> prefs = std::make_shared<test::TestPreferences>();
  std::shared_ptr<BoletaEmissionServiceImpl> service;
  int sales = 0;

  World() {
    setSupportDirectoryForTesting(dir.filePath(QStringLiteral("support")));
    auto preferences = prefs;
    scope.overrideValue(sessionLocalDatasourceProvider,
                        std::make_shared<SessionLocalDatasource>([preferences] { return preferences.get(); }));
    scope.overrideValue<platform::PreferencesService>(preferencesServiceProvider, prefs);
    scope.overrideValue(db::databasePathProvider, std::make_shared<QString>(dir.filePath(QStringLiteral("db.sqlite"))));
    scope.overrideValue<DeviceKeyStore>(deviceKeyStoreProvider, std::make_shared<MemoryKeyStore>());
    scope.overrideValue(dteDocumentsFolderProvider, std::make_shared<QString>(dir.filePath(QStringLiteral("Documents"))));
    AuthSession session;
    session.orgId = QStringLiteral("org-1");
    session.sessionToken = QStringLiteral("t");
    scope.read(sessionProvider)->save(session);
    DeviceInfoEntity device;
    device.id = QStringLiteral("device-1");
    device.storeId = QStringLiteral("store-1");
    device.name = QStringLiteral("Caja");
    device.certFingerprint = QStringLiteral("fp");
    device.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
    awaitOnLoop(scope.read(deviceInfoProvider)->save(device));
    SigningMaterial material{QString::fromStdString(taxsign_test::base64(taxsign_test::certificate().pfxModern)),
                             QString::fromStdString(taxsign_test::kPassword)};
    const QString sealed = awaitOnLoop(scope.read(signingMaterialVaultProvider)->seal(QStringLiteral("org-1"), material));
    const QString caf = QString::fromStdString(
        taxsign_test::base64(taxsign_test::makeCaf({.tipoDte = 39, .desde = 1, .hasta = 1000000}).bytes));
    auto db = scope.read(db::appDatabaseProvider);
    awaitOnLoop(db->write({}, [sealed, caf](db::SqliteConnection& c) {
      c.execute(QStringLiteral("INSERT INTO sii_emisor_config (org_id, rut_emisor, razon_social, giro_emis, dir_origen, "
                               "cmna_origen, ciudad_origen, cert_material_enc, updated_at) VALUES ('org-1', ?, "
                               "'Almacén Morvia SpA', 'Comercio', 'Av. Central 100', 'Ñuñoa', 'Santiago', ?, 0)"),
                QString::fromStdString(taxsign_test::kRutEmisor), sealed);
      c.execute(QStringLiteral("INSERT INTO sii_folio_leases (id, dte_code, lease_start, lease_end, next_num, caf_b64, "
                               "created_at) VALUES ('l1', 39, 1, 1000000, 1, ?, 0)"),
                caf);
    }));
    service = std::make_shared<BoletaEmissionServiceImpl>(DteContext::from(scope));
  }

  ~World() {
    scope.dispose();
    AppLogger::drain();
  }

  // An active sale of 10 lines, as the counter leaves it when "Cobrar" is pressed.
  QString addSale() {
    const QString id = QStringLiteral("sale-%1").arg(++sales);
    awaitOnLoop(scope.read(db::appDatabaseProvider)->write({}, [id](db::SqliteConnection& c) {
      c.execute(QStringLiteral("INSERT INTO local_sales (id, store_id, device_id, status, created_at, updated_at) "
                               "VALUES (?, 'store-1', 'device-1', 'active', 0, 0)"),
                id);
      for (int i = 0; i < 10; ++i)
        c.execute(QStringLiteral("INSERT INTO local_sale_items (id, sale_id, product_id, product_name, product_sku, "
                                 "unit_price_cents, quantity, line_total_cents, created_at) VALUES (?, ?, 'p', ?, "
                                 "'sku', 129000, 2, 258000, ?)"),
                  id + QString::number(i), id, QStringLiteral("Producto de prueba %1").arg(i), qint64(i));
    }));
    return id;
  }
};

World& world() {
  static World* w = new World();  // lives until the process ends, past the benchmarks
  return *w;
}

// The commits of the file's connection; the syncs of its log are counted by the file layer.
std::atomic<qint64> commits{0};
int countCommit(void*) {
  ++commits;
  return 0;
}

void BM_ChargeToIssuedBoleta10Lines(benchmark::State& state) {
  World& w = world();
  auto db = w.scope.read(db::appDatabaseProvider);
  ActiveSaleLocalDatasource sales(db);
  awaitOnLoop(db->read([](db::SqliteConnection& c) { sqlite3_commit_hook(c.handle(), &countCommit, nullptr); }));
  qint64 saleCommits = 0;
  qint64 saleSyncs = 0;
  qint64 checkpointSyncs = 0;
  qint64 boletas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SaleClosing closing;
    closing.saleId = w.addSale();
    closing.docType = SaleDocType::boletaAfecta;
    closing.payments = {PaymentEntity{QStringLiteral("cash"), 2580000, 0, std::nullopt}};
    closing.pendingBoleta = true;
    closing.syncWithDocument = true;  // the program's choice for a boleta
    const qint64 before = commits;
    const db::test::SyncCounts syncsBefore = db::test::syncsSoFar();
    state.ResumeTiming();
    awaitOnLoop(sales.closeSale(closing));
    awaitOnLoop(w.service->emitForSale(closing.saleId));
    awaitOnLoop(db->syncLog());  // before the ticket, as the sale notifier does
    state.PauseTiming();
    saleCommits += commits - before;
    saleSyncs += db::test::syncsSoFar().log - syncsBefore.log;
    checkpointSyncs += db::test::syncsSoFar().database - syncsBefore.database;
    ++boletas;
    const auto row = awaitOnLoop(db->siiDteLocalDao().get(closing.saleId));
    if (!row || row->status != QLatin1String("issued")) state.SkipWithError("the boleta was not issued");
    state.ResumeTiming();
  }
  awaitOnLoop(db->read([](db::SqliteConnection& c) { sqlite3_commit_hook(c.handle(), nullptr, nullptr); }));
  // Beside its floor: one durable commit is the least that issues a boleta. A checkpoint
  // (every thousand pages of log) adds syncs of the log and of the database file (the
  // latter counted as checkpoint_syncs).
  state.counters["commits"] = boletas > 0 ? static_cast<double>(saleCommits) / boletas : 0;
  state.counters["durable_commits"] = boletas > 0 ? static_cast<double>(saleSyncs) / boletas : 0;
  state.counters["floor_commits"] = 1;
  state.counters["checkpoint_syncs"] = boletas > 0 ? static_cast<double>(checkpointSyncs) / boletas : 0;
}

void BM_BareSigningCall10Lines(benchmark::State& state) {
  World& w = world();
  auto signer = w.scope.read(siiDteSignerProvider);
  FirmarBoletaRequest request;
  request.certPfxB64 = QString::fromStdString(taxsign_test::base64(taxsign_test::certificate().pfxModern));
  request.certPassword = QString::fromStdString(taxsign_test::kPassword);
  request.cafB64 = QString::fromStdString(
      taxsign_test::base64(taxsign_test::makeCaf({.tipoDte = 39, .desde = 1, .hasta = 1000000}).bytes));
  request.boleta.emisor = {QString::fromStdString(taxsign_test::kRutEmisor), QStringLiteral("Almacén Morvia SpA"),
                           QStringLiteral("Comercio"), QStringLiteral("Av. Central 100"), QStringLiteral("Ñuñoa"),
                           QStringLiteral("Santiago")};
  request.boleta.folio = 999999;
  request.boleta.fchEmis = QStringLiteral("2026-12-14");
  for (int i = 0; i < 10; ++i)
    request.boleta.detalle.push_back({QStringLiteral("Producto de prueba %1").arg(i), DteNumber::ofInteger(2), 1290,
                                      QStringLiteral("UN"), 0, 0});
  for (auto _ : state) {
    const BoletaSignResult r = signer->sign(request);
    if (!r.succeeded()) state.SkipWithError("signing failed");
    benchmark::DoNotOptimize(r);
  }
}

}  // namespace

BENCHMARK(BM_ChargeToIssuedBoleta10Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareSigningCall10Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  runner::readTimeZoneOnce();
  runner::keepFreedMemoryForReuse();
  QCoreApplication app(argc, argv);
  db::test::countSyncs();  // before the file opens
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
