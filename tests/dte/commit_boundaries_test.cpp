// Selling and issuing with the program stopped at every commit: a round kills a run of
// three or four sales at its k-th commit (that commit and everything after it never happen: no later commit,
// no XML copy), then opens the file again as a restarted program would and runs the
// tax-document outbox once; the same again with the power cut at that commit, which also
// loses the commits not yet synced (a boleta sale's closing until its boleta's commit).
// Whatever k, every completed sale that needs a document has it, every folio handed out
// is on exactly one document, every document is issued and every boleta has its XML
// copy. Beside them, what a sale with a boleta costs in syncs of the log.
#include "dte_fixture.h"

#include "core/providers/core_providers.h"
#include "database/app_database.h"
#include "database/dao/sync_counter.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/dte/data/services/dte_outbox_service_impl.h"
#include "features/dte/data/services/factura_emission_service_impl.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "features/printing/domain/print_services.h"
#include "features/promotions/data/promotion_repository.h"
#include "features/sync/domain/sale_sync_services.h"
#include "platform/future.h"
#include "taxsign_material.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <vector>

namespace morvia::test {
namespace {

// Counts the commits of one connection and turns the k-th and every later one into a
// rollback: the program died before it. `atDeath` runs once, as it dies.
struct Kill {
  int at = 0;
  std::atomic<int> commits{0};
  std::function<void()> atDeath;
  static int onCommit(void* self) {
    auto* kill = static_cast<Kill*>(self);
    const int n = ++kill->commits;
    if (n == kill->at && kill->atDeath) kill->atDeath();
    return n >= kill->at ? 1 : 0;
  }
  bool happened() const { return commits >= at; }
};

// What a power cut leaves of a file in WAL: the database file and its log as far as it
// was last synced, copied to `to`. Commits whose sync was left for later are gone.
void copyAsAfterAPowerCut(const QString& from, const QString& to) {
  EXPECT_TRUE(QFile::copy(from, to));
  const QString log = QFileInfo(from).canonicalFilePath() + QStringLiteral("-wal");
  const qint64 synced = db::test::syncedLength(log);
  ASSERT_GT(synced, 0) << "the seeded rows were synced to " << log.toStdString();
  QFile in(log);
  QFile out(to + QStringLiteral("-wal"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
  out.write(in.read(synced));
}

struct NoPrinter final : BoletaPrintService, FacturaThermalPrintService {
  std::function<void()> onPrint;
  Future<PrintOutcome> printForSale(const QString&) override {
    if (onPrint) onPrint();
    return readyFuture(PrintOutcome::printed);
  }
  Future<PrintOutcome> reprintLast() override { return readyFuture(PrintOutcome::printed); }
  Future<std::optional<QString>> lastCompletedSaleId() override { return readyFuture(std::optional<QString>()); }
};

struct NoUpload final : SaleSyncNotifier {
  Future<void> sync() override { return readyFuture(); }
};

struct FoliosReady final : FolioOrchestrator {
  Future<FolioCheck> ensureFoliosFor(int) override { return readyFuture(FolioCheck{true, false, {}}); }
  Future<void> maybeRecharge(int) override { return readyFuture(); }
};

class CommitBoundariesTest : public SigningTerminalFixture {
 protected:
  void SetUp() override {
    db::test::countSyncs();  // before the files open
    SigningTerminalFixture::SetUp();
    emitter_ = queryOne(QStringLiteral("SELECT cert_material_enc FROM sii_emisor_config"));
  }

  // A fresh file with the emitter and a lease of each document type.
  std::shared_ptr<db::AppDatabase> open(const QString& path) {
    return std::make_shared<db::AppDatabase>(path, scope.read(clockProvider));
  }
  void seed(db::AppDatabase& file) {
    const QString enc = emitter_;
    const QString rut = QString::fromStdString(taxsign_test::kRutEmisor);
    const QString caf39 = cafB64(39, 1, 1000);
    const QString caf33 = cafB64(33, 1, 1000);
    auto done = settle(file.write({}, [=](db::SqliteConnection& c) {
      c.execute(QStringLiteral("INSERT INTO sii_emisor_config (org_id, rut_emisor, razon_social, giro_emis, "
                               "dir_origen, cmna_origen, ciudad_origen, cert_material_enc, updated_at) VALUES "
                               "('org-1', ?, 'Almacén Morvia SpA', 'Comercio', 'Av. Central 100', 'Ñuñoa', "
                               "'Santiago', ?, 0)"),
                rut, enc);
      for (const auto& [id, code, caf] : {std::tuple(QStringLiteral("l39"), qint64(39), caf39),
                                          std::tuple(QStringLiteral("l33"), qint64(33), caf33)})
        c.execute(QStringLiteral("INSERT INTO sii_folio_leases (id, dte_code, lease_start, lease_end, next_num, "
                                 "caf_b64, active, created_at, environment) VALUES (?, ?, 1, 1000, 1, ?, 1, 0, "
                                 "'production')"),
                  id, code, caf);
    }));
    ASSERT_FALSE(done.failure) << done.failure->detail().toStdString();
  }

  DteContext contextOver(std::shared_ptr<db::AppDatabase> file, const QString& documents) {
    DteContext c = context();
    c.database = std::move(file);
    c.documentsFolder = documents;
    return c;
  }

  // The counter sells the sales with these documents until the kill stops it.
  void sell(std::shared_ptr<db::AppDatabase> file, const QString& documents, const QList<SaleDocType>& sales) {
    const DteContext c = contextOver(file, documents);
    auto boletas = std::make_shared<BoletaEmissionServiceImpl>(c);
    auto facturas = std::make_shared<FacturaEmissionServiceImpl>(c);
    auto printer = std::make_shared<NoPrinter>();
    printer->onPrint = [this] { unsyncedAtPrint_.push_back(db::test::syncsSoFar().unsyncedLogWrites); };
    PosDependencies deps;
    deps.database = file;
    deps.sales = std::make_shared<ActiveSaleLocalDatasource>(file);
    deps.cashSessions = std::make_shared<CashSessionActions>(file);
    deps.promotions = std::make_shared<PromotionRepository>(file);
    deps.clock = scope.read(clockProvider);
    deps.orgId = [] { return QStringLiteral("org-1"); };
    deps.isOnline = [] { return false; };
    deps.boletaEmission = boletas;
    deps.facturaEmission = facturas;
    deps.boletaPrint = printer;
    deps.facturaPrint = printer;
    deps.saleSync = std::make_shared<NoUpload>();
    deps.folios = std::make_shared<FoliosReady>();
    deps.outbox = std::make_shared<DteOutboxServiceImpl>(file, boletas, facturas);
    PosNotifier pos(std::move(deps));
    if (settle(pos.init(kDevice, QStringLiteral("store-1"))).failure) return;

    CustomerEntity customer;
    customer.id = QStringLiteral("c-1");
    customer.rut = QStringLiteral("11.111.111-1");
    customer.name = QStringLiteral("Cliente Ñandú Ltda.");
    for (const SaleDocType doc : sales) {
      for (int line = 0; line < 2; ++line) {
        ProductEntity p;
        p.id = QStringLiteral("p-%1").arg(line);
        p.orgId = QStringLiteral("org-1");
        p.name = QStringLiteral("Producto “%1”").arg(line);
        p.sku = QStringLiteral("SKU-%1").arg(line);
        p.unitPriceCents = 119000 * (line + 1);
        if (settle(pos.addProduct(p)).failure) return;
      }
      const PaymentEntity cash{QStringLiteral("cash"), pos.state().totalCents(), 0, std::nullopt};
      const qint64 syncs = db::test::syncsSoFar().log;
      auto done = settle(pos.submit(doc == SaleDocType::factura ? std::optional(customer) : std::nullopt, doc, {cash}));
      if (done.failure) return;
      chargeSyncs_.push_back(db::test::syncsSoFar().log - syncs);
    }
  }

  // One outbox run of the restarted program.
  void restart(std::shared_ptr<db::AppDatabase> file, const QString& documents) {
    const DteContext c = contextOver(file, documents);
    DteOutboxServiceImpl outbox(file, std::make_shared<BoletaEmissionServiceImpl>(c),
                                std::make_shared<FacturaEmissionServiceImpl>(c));
    auto run = settle(outbox.signPending());
    EXPECT_FALSE(run.failure) << run.failure->message().toStdString();
  }

  QString one(db::AppDatabase& file, const QString& sql) {
    auto out = settle(file.read([sql](db::SqliteConnection& c) {
      db::Statement st = c.prepare(sql);
      if (!st.step()) return QStringLiteral("NO ROW");
      return st.isNull(0) ? QStringLiteral("NULL") : st.text(0);
    }));
    return out.value.value_or(QStringLiteral("?"));
  }

  struct Round {
    bool killed = false;
    qsizetype completed = 0;
    qsizetype lostToTheCut = 0;  // sales completed in the dying program, active after the cut
  };
  // One round: sells until the k-th commit, restarts, checks what the restart left. With
  // `powerCut` the machine lost its power there: the restart finds the file as far as its
  // log was synced.
  Round killAt(const QString& name, int k, const QList<SaleDocType>& sales, bool powerCut) {
    const QString path = dir.filePath(name + QStringLiteral(".sqlite"));
    // While the program dies no copy reaches the disk: a path under a plain file.
    QFile plain(dir.filePath(QStringLiteral("plain-file")));
    EXPECT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString unwritable = dir.filePath(QStringLiteral("plain-file/Documents"));
    const QString documents = dir.filePath(name + QStringLiteral("/Documents"));

    const QString cut = dir.filePath(name + QStringLiteral("-cut.sqlite"));
    Kill kill;
    kill.at = k;
    if (powerCut) kill.atDeath = [path, cut] { copyAsAfterAPowerCut(path, cut); };
    {
      auto file = open(path);
      seed(*file);
      EXPECT_FALSE(settle(file->read([&kill](db::SqliteConnection& c) {
                     sqlite3_commit_hook(c.handle(), &Kill::onCommit, &kill);
                   })).failure);
      // The hook stays until the file closes: nothing the dead program left queued commits.
      sell(file, unwritable, sales);
    }

    auto file = open(powerCut && kill.happened() ? cut : path);
    restart(file, documents);
    // Every completed sale that needs a document has it.
    EXPECT_EQ(one(*file, QStringLiteral("SELECT COUNT(*) FROM local_sales s WHERE status = 'completed' AND doc_type = "
                                        "'boleta_afecta' AND NOT EXISTS (SELECT 1 FROM sii_dte_local d WHERE "
                                        "d.sale_local_id = s.id)")),
              QStringLiteral("0"));
    EXPECT_EQ(one(*file, QStringLiteral("SELECT COUNT(*) FROM local_sales s WHERE status = 'completed' AND doc_type = "
                                        "'factura' AND NOT EXISTS (SELECT 1 FROM manual_invoices_local i WHERE "
                                        "i.sale_local_id = s.id)")),
              QStringLiteral("0"));
    // One outbox run issues every document.
    EXPECT_EQ(one(*file, QStringLiteral("SELECT (SELECT COUNT(*) FROM sii_dte_local WHERE status <> 'issued') + "
                                        "(SELECT COUNT(*) FROM manual_invoices_local WHERE status <> 'issued')")),
              QStringLiteral("0"));
    // Every folio handed out is on exactly one document: folios taken, distinct folios
    // on documents and documents are the same number.
    for (const auto& [lease, table] : {std::pair(QStringLiteral("l39"), QStringLiteral("sii_dte_local")),
                                       std::pair(QStringLiteral("l33"), QStringLiteral("manual_invoices_local"))}) {
      const QString documentsCount = one(*file, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
      EXPECT_EQ(one(*file, QStringLiteral("SELECT (SELECT next_num - 1 FROM sii_folio_leases WHERE id = '%1') || ' ' || "
                                          "(SELECT COUNT(DISTINCT folio) FROM %2)")
                               .arg(lease, table)),
                documentsCount + QLatin1Char(' ') + documentsCount)
          << table.toStdString();
    }
    // Every boleta has its XML copy, exactly one.
    const qint64 boletas = one(*file, QStringLiteral("SELECT COUNT(*) FROM sii_dte_local")).toLongLong();
    for (qint64 folio = 1; folio <= boletas; ++folio)
      EXPECT_EQ(QDir(documents + QStringLiteral("/out/dte")).entryList({QStringLiteral("39_%1_*.xml").arg(folio)}).size(),
                1)
          << "folio " << folio;
    EXPECT_EQ(one(*file, QStringLiteral("SELECT COUNT(*) FROM sii_dte_local WHERE xml_saved = 0")), QStringLiteral("0"));
    // A sale not completed is still in its cart.
    EXPECT_EQ(one(*file, QStringLiteral("SELECT COUNT(*) FROM local_sales s WHERE status <> 'completed' AND (status <> "
                                        "'active' OR NOT EXISTS (SELECT 1 FROM local_sale_items i WHERE i.sale_id = "
                                        "s.id))")),
              QStringLiteral("0"));
    const QString completed = QStringLiteral("SELECT COUNT(*) FROM local_sales WHERE status = 'completed'");
    Round round{kill.happened(), one(*file, completed).toLongLong()};
    if (powerCut && round.killed) round.lostToTheCut = one(*open(path), completed).toLongLong() - round.completed;
    return round;
  }

  QString emitter_;
  // Per charge of `sell`: the syncs of the log from "Cobrar" to the result, and the
  // writes to the log not yet synced when the ticket printed.
  std::vector<qint64> chargeSyncs_;
  std::vector<qint64> unsyncedAtPrint_;
};

TEST_F(CommitBoundariesTest, ASaleWithABoletaCostsOneSyncOfTheLogWhateverItsEmissionDid) {
  const QString otherRange = cafB64(39, 500, 600);  // the signer refuses folio 1 under it
  struct Case {
    const char* name;
    std::function<void(db::SqliteConnection&)> lease;
    const char* boletas;
  };
  const Case cases[] = {
      {"issued", nullptr, "issued,issued"},
      {"no folios",
       [](db::SqliteConnection& c) { c.execute(QStringLiteral("DELETE FROM sii_folio_leases WHERE id = 'l39'")); },
       "pending,pending"},
      {"signer refusal",
       [otherRange](db::SqliteConnection& c) {
         c.execute(QStringLiteral("UPDATE sii_folio_leases SET caf_b64 = ? WHERE id = 'l39'"), otherRange);
       },
       "pending,pending"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chargeSyncs_.clear();
    unsyncedAtPrint_.clear();
    const QString name = QString::fromLatin1(c.name);
    auto file = open(dir.filePath(name + QStringLiteral(".sqlite")));
    seed(*file);
    if (c.lease) {
      ASSERT_FALSE(settle(file->write({}, c.lease)).failure);
    }
    sell(file, dir.filePath(name + QStringLiteral("/Documents")), {SaleDocType::boletaAfecta, SaleDocType::boletaAfecta});
    EXPECT_EQ(chargeSyncs_, (std::vector<qint64>{1, 1}));
    EXPECT_EQ(unsyncedAtPrint_, (std::vector<qint64>{0, 0})) << "each sale is on disk before its ticket prints";
    EXPECT_EQ(one(*file, QStringLiteral("SELECT group_concat(status, ',') FROM sii_dte_local")), QString::fromLatin1(c.boletas));
    EXPECT_EQ(one(*file, QStringLiteral("SELECT COUNT(*) FROM local_sales WHERE status = 'completed'")), QStringLiteral("2"));
  }
}

TEST_F(CommitBoundariesTest, EveryCommitOfSellAndEmitCanBeTheLast) {
  using D = SaleDocType;
  const QList<QList<D>> runs = {{D::boletaAfecta, D::factura, D::boletaAfecta},
                                {D::factura, D::boletaManual, D::factura},
                                {D::boletaAfecta, D::boletaAfecta, D::boletaManual, D::factura},
                                {D::factura, D::boletaAfecta, D::boletaAfecta}};
  int rounds = 0;
  qsizetype lostToCuts = 0;
  for (const bool powerCut : {false, true}) {
    for (qsizetype run = 0; run < runs.size(); ++run) {
      for (int k = 1;; ++k) {
        SCOPED_TRACE(testing::Message() << "run " << run << ", killed at commit " << k
                                        << (powerCut ? " by a power cut" : ""));
        ++rounds;
        const Round round = killAt(QStringLiteral("%1run-%2-round-%3").arg(powerCut ? "cut-" : "").arg(run).arg(k), k,
                                   runs[run], powerCut);
        lostToCuts += round.lostToTheCut;
        if (!round.killed) {
          EXPECT_EQ(round.completed, runs[run].size()) << "the run that no kill reached";
          break;
        }
        ASSERT_LT(k, 100) << "the run never ends";
      }
    }
  }
  std::cout << "[ rounds ] " << rounds << " runs of sales, each killed at another commit\n";
  EXPECT_GE(rounds, 100);
  EXPECT_GT(lostToCuts, 0) << "a cut at a boleta's commit takes its sale's closing back to the cart";
}

}  // namespace
}  // namespace morvia::test
