// Emission under faults: a signer refusal is counted and stops the automatic retries,
// an attempt cut short signs with the folio it held, texts the document cannot hold are
// made Latin-1 and a bad receiver RUT is refused before any folio is taken, missing XML
// copies are written again, and the signer works on its own thread.
#include "dte_fixture.h"

#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/dte/data/services/factura_emission_service_impl.h"
#include "features/dte/data/signer/sii_dte_signer.h"
#include "proto/invoice.pb.h"
#include "stub_signer_controls.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>

#include <pthread.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>

namespace morvia::test {
namespace {

class EmissionFaultsTest : public SigningTerminalFixture {
 protected:
  std::shared_ptr<BoletaEmissionServiceImpl> boletas() {
    if (!boletas_) boletas_ = std::make_shared<BoletaEmissionServiceImpl>(context());
    return boletas_;
  }
  BoletaEmissionResult emitFor(const QString& saleId) {
    auto done = settle(boletas()->emitForSale(saleId));
    EXPECT_FALSE(done.failure) << done.failure->message().toStdString();
    return done.value.value_or(BoletaEmissionResult{});
  }
  void runOutbox() { ASSERT_FALSE(settle(boletas()->processPending()).failure); }
  QString column(const QString& saleId, const QString& name) {
    return queryOne(QStringLiteral("SELECT %1 FROM sii_dte_local WHERE sale_local_id = '%2'").arg(name, saleId));
  }
  qint64 nextFolio(const QString& lease) {
    return number(QStringLiteral("SELECT next_num FROM sii_folio_leases WHERE id = '%1'").arg(lease));
  }
  QStringList copiesOf(qint64 folio) {
    return QDir(dir.filePath(QStringLiteral("Documents/out/dte")))
        .entryList({QStringLiteral("39_%1_*.xml").arg(folio)}, QDir::Files);
  }
  std::shared_ptr<BoletaEmissionServiceImpl> boletas_;
};

TEST_F(EmissionFaultsTest, RefusalsOfOneCauseStopTheAutomaticRetriesButNotTheCashiers) {
  // The CAF of this lease authorises other folios: the signer refuses every one of them,
  // each time naming another folio (one cause all the same).
  addLeaseWithCaf(QStringLiteral("bad"), 39, 501, 600, 1, 100);
  addSale(QStringLiteral("sale-1"));
  const BoletaEmissionResult first = emitFor(QStringLiteral("sale-1"));
  EXPECT_FALSE(first.issued);
  EXPECT_TRUE(first.refused);
  EXPECT_TRUE(first.message.contains(QStringLiteral("501"))) << first.message.toStdString();
  EXPECT_EQ(first.message, column(QStringLiteral("sale-1"), QStringLiteral("last_error")));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("refusals")), QStringLiteral("1"));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("folio")), QStringLiteral("NULL"))
      << "the refused folio is given up";

  for (int run = 0; run < 5; ++run) runOutbox();
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("refusals")), QStringLiteral("4"));
  EXPECT_EQ(nextFolio(QStringLiteral("bad")), 505) << "three automatic retries, then no more folios burnt";
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("status")), QStringLiteral("pending"));

  // The cashier's retry still runs; with a lease that can sign, it issues the boleta.
  addLease(QStringLiteral("good"), 39, 1, 100);
  const BoletaEmissionResult byHand = emitFor(QStringLiteral("sale-1"));
  EXPECT_TRUE(byHand.issued);
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("folio")), QStringLiteral("1"));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("refusals")), QStringLiteral("0"));

  // A row refused four times in a row waits for the cashier; at three the outbox tries
  // it once more.
  addSale(QStringLiteral("sale-2"));
  exec(QStringLiteral("INSERT INTO sii_dte_local (sale_local_id, status, refusals, last_error, created_at) VALUES "
                      "('sale-2', 'pending', 4, 'rechazo', 0)"));
  runOutbox();
  EXPECT_EQ(column(QStringLiteral("sale-2"), QStringLiteral("status")), QStringLiteral("pending"))
      << "refused four times in a row: it waits for the cashier";
  exec(QStringLiteral("UPDATE sii_dte_local SET refusals = 3 WHERE sale_local_id = 'sale-2'"));
  runOutbox();
  EXPECT_EQ(column(QStringLiteral("sale-2"), QStringLiteral("status")), QStringLiteral("issued"));
}

TEST_F(EmissionFaultsTest, AnAttemptCutShortSignsWithTheFolioItHeld) {
  addLease(QStringLiteral("l1"), 39, 1, 100);
  addSale(QStringLiteral("sale-1"));
  // The folio taken and recorded in one transaction, then the program stopped.
  auto held = settle(database().siiDteLocalDao().reserveFolio(QStringLiteral("sale-1"), 39, QStringLiteral("production")));
  ASSERT_TRUE(held.value && *held.value);
  EXPECT_EQ((*held.value)->folio, 1);
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("status") + QStringLiteral(" || folio")),
            QStringLiteral("pending1"));
  runOutbox();
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("status")), QStringLiteral("issued"));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("folio")), QStringLiteral("1"));
  EXPECT_EQ(nextFolio(QStringLiteral("l1")), 2) << "no second folio for the same boleta";
}

// Counts the commits of the file's connection; the `refuseAt`-th one is turned into a
// rollback after `beforeRefusing` ran (the program dying in the middle of that commit).
struct CommitWatch {
  std::atomic<int> commits{0};
  int refuseAt = 0;
  std::function<void()> beforeRefusing;
  static int onCommit(void* self) {
    auto* watch = static_cast<CommitWatch*>(self);
    if (++watch->commits != watch->refuseAt) return 0;
    if (watch->beforeRefusing) watch->beforeRefusing();
    return 1;
  }
};

class OneCommitTest : public EmissionFaultsTest {
 protected:
  void watch(CommitWatch* w) {
    ASSERT_FALSE(settle(database().read([w](db::SqliteConnection& c) {
                   sqlite3_commit_hook(c.handle(), w ? &CommitWatch::onCommit : nullptr, w);
                 })).failure);
  }
  void TearDown() override {
    watch(nullptr);
    EmissionFaultsTest::TearDown();
  }
  QString folder() { return dir.filePath(QStringLiteral("Documents/out/dte")); }
  QString copyText(qint64 folio) {
    QFile copy(folder() + QLatin1Char('/') + copiesOf(folio).value(0));
    return copy.open(QIODevice::ReadOnly) ? QString::fromLatin1(copy.readAll()) : QString();
  }
};

TEST_F(OneCommitTest, TheFolioTheIssuedRowAndTheCopyComeTogetherInOneDurableCommit) {
  addLease(QStringLiteral("l1"), 39, 1, 100);
  addSale(QStringLiteral("sale-1"), 3);
  addSale(QStringLiteral("sale-2"), 1);
  CommitWatch commits;
  watch(&commits);
  for (const QString& sale : {QStringLiteral("sale-1"), QStringLiteral("sale-2")}) {
    SCOPED_TRACE(sale.toStdString());
    const int before = commits.commits;
    ASSERT_TRUE(emitFor(sale).issued) << column(sale, QStringLiteral("last_error")).toStdString();
    EXPECT_EQ(commits.commits - before, 1) << "one commit issues the boleta";
  }
  EXPECT_EQ(nextFolio(QStringLiteral("l1")), 3);
  for (const auto& [sale, folio] : {std::pair(QStringLiteral("sale-1"), 1), std::pair(QStringLiteral("sale-2"), 2)}) {
    EXPECT_EQ(column(sale, QStringLiteral("status || ' ' || folio || ' ' || xml_saved")),
              QStringLiteral("issued %1 1").arg(folio));
    ASSERT_EQ(copiesOf(folio).size(), 1);
    EXPECT_EQ(copyText(folio), column(sale, QStringLiteral("dte_xml"))) << "the copy is the signed document";
  }
}

TEST_F(OneCommitTest, ADeathBeforeTheCommitBurnsNoFolioAndItsCopyGoesAtTheNextStart) {
  addLease(QStringLiteral("l1"), 39, 1, 100);
  addSale(QStringLiteral("sale-1"), 2);
  // A copy of a document of an earlier file (a folio outside the leases kept here) is
  // no stray of this file.
  ASSERT_TRUE(QDir().mkpath(folder()));
  QFile earlier(folder() + QStringLiteral("/39_500_1700000000.xml"));
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("<DTE/>");
  earlier.close();

  // The issuing commit fails after the copy was written; what the disk held then is
  // kept aside, as the program would have left it had it died in that commit.
  const QString dead = dir.filePath(QStringLiteral("as-left"));
  CommitWatch commits;
  commits.refuseAt = 1;
  commits.beforeRefusing = [&] {
    QDir().mkpath(dead);
    for (const QString& name : QDir(folder()).entryList({QStringLiteral("39_1_*.xml")}, QDir::Files))
      QFile::copy(folder() + QLatin1Char('/') + name, dead + QLatin1Char('/') + name);
  };
  watch(&commits);
  EXPECT_FALSE(emitFor(QStringLiteral("sale-1")).issued);
  watch(nullptr);
  ASSERT_EQ(QDir(dead).entryList(QDir::Files).size(), 1) << "the copy was on disk before the commit";
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("status")), QStringLiteral("pending"));
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM sii_dte_local WHERE status = 'issued'")), 0);
  EXPECT_EQ(nextFolio(QStringLiteral("l1")), 1) << "no folio burned";
  EXPECT_TRUE(copiesOf(1).isEmpty()) << "the copy of a failed commit is removed at once";

  // The program died instead: its copy is still there at the next start. The row waits
  // for the cashier, so that the run does nothing but look at the copies.
  const QString name = QDir(dead).entryList(QDir::Files).front();
  ASSERT_TRUE(QFile::copy(dead + QLatin1Char('/') + name, folder() + QLatin1Char('/') + name));
  exec(QStringLiteral("UPDATE sii_dte_local SET refusals = 4"));
  boletas_ = std::make_shared<BoletaEmissionServiceImpl>(context());  // the restarted program
  runOutbox();
  EXPECT_TRUE(copiesOf(1).isEmpty()) << "a copy whose commit never happened is removed";
  EXPECT_EQ(copiesOf(500).size(), 1);

  // The cashier's retry signs with the same folio, with one copy of the new document.
  ASSERT_TRUE(emitFor(QStringLiteral("sale-1")).issued);
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("folio || ' ' || xml_saved")), QStringLiteral("1 1"));
  EXPECT_EQ(nextFolio(QStringLiteral("l1")), 2);
  ASSERT_EQ(copiesOf(1).size(), 1);
  EXPECT_EQ(copyText(1), column(QStringLiteral("sale-1"), QStringLiteral("dte_xml")));
  // An issued boleta's copy stays through the next start.
  runOutbox();
  EXPECT_EQ(copiesOf(1).size(), 1);
}

TEST_F(EmissionFaultsTest, NamesOutsideLatin1AreSignedAsTheTicketPrintsThem) {
  addLease(QStringLiteral("l1"), 39, 1, 100);
  addSale(QStringLiteral("sale-1"), 1);
  exec(QStringLiteral("UPDATE local_sale_items SET product_name = 'Café ☕ “de grano” — 1 kg'"));
  EXPECT_TRUE(emitFor(QStringLiteral("sale-1")).issued) << column(QStringLiteral("sale-1"), "last_error").toStdString();
  const QString xml = column(QStringLiteral("sale-1"), QStringLiteral("dte_xml"));
  EXPECT_TRUE(xml.contains(QStringLiteral("<NmbItem>Café ? ")) && xml.contains(QStringLiteral("de grano")) &&
              xml.contains(QStringLiteral(" - 1 kg</NmbItem>")))
      << xml.toStdString();
}

TEST_F(EmissionFaultsTest, MissingXmlCopiesAreWrittenAgainByTheNextRun) {
  addLease(QStringLiteral("l1"), 39, 1, 100);
  addSale(QStringLiteral("sale-1"), 1);
  addSale(QStringLiteral("sale-2"), 1);
  ASSERT_TRUE(emitFor(QStringLiteral("sale-1")).issued);
  ASSERT_TRUE(emitFor(QStringLiteral("sale-2")).issued);
  ASSERT_EQ(copiesOf(1).size(), 1);
  ASSERT_EQ(copiesOf(2).size(), 1);
  EXPECT_EQ(number(QStringLiteral("SELECT SUM(xml_saved) FROM sii_dte_local")), 2);

  // Folio 1's copy was lost with the program; folio 2's was written but not marked.
  QFile::remove(dir.filePath(QStringLiteral("Documents/out/dte/")) + copiesOf(1).front());
  exec(QStringLiteral("UPDATE sii_dte_local SET xml_saved = 0"));
  runOutbox();
  ASSERT_EQ(copiesOf(1).size(), 1);
  EXPECT_EQ(copiesOf(2).size(), 1) << "a copy on disk is not written twice";
  QFile copy(dir.filePath(QStringLiteral("Documents/out/dte/")) + copiesOf(1).front());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(copy.readAll()), column(QStringLiteral("sale-1"), QStringLiteral("dte_xml")));
  EXPECT_EQ(number(QStringLiteral("SELECT SUM(xml_saved) FROM sii_dte_local")), 2);
}

TEST_F(EmissionFaultsTest, TwoRestoresAtOnceWriteOneCopyTheUserAloneCanRead) {
  addLease(QStringLiteral("l1"), 39, 1, 100);
  addSale(QStringLiteral("sale-1"), 1);
  ASSERT_TRUE(emitFor(QStringLiteral("sale-1")).issued);
  // The copy lost, then two runs restore at once (a kill left it unmarked, and the start
  // and the outbox both look): one file, not one per run.
  QFile::remove(dir.filePath(QStringLiteral("Documents/out/dte/")) + copiesOf(1).front());
  exec(QStringLiteral("UPDATE sii_dte_local SET xml_saved = 0"));
  auto first = boletas()->processPending();
  auto second = boletas()->processPending();
  ASSERT_FALSE(settle(first).failure);
  ASSERT_FALSE(settle(second).failure);
  ASSERT_EQ(copiesOf(1).size(), 1);
  const auto modeOf = [](const QString& path) { return QFileInfo(path).permissions() & 0x7077; };
  const QString out = dir.filePath(QStringLiteral("Documents/out"));
  const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  EXPECT_EQ(modeOf(out), owner | QFileDevice::ExeOwner);
  EXPECT_EQ(modeOf(out + QStringLiteral("/dte")), owner | QFileDevice::ExeOwner);
  EXPECT_EQ(modeOf(out + QStringLiteral("/dte/") + copiesOf(1).front()), owner);
}

TEST_F(EmissionFaultsTest, TheSignerWorksOnItsOwnThreadWhileTheScreenGoesOn) {
  StubControls& stub = StubControls::get();
  stub.setAnswer("{\"ok\":true,\"dte_xml\":\"<DTE/>\",\"error\":null}");
  scope.overrideValue(siiDteSignerProvider, std::make_shared<SiiDteSigner>(QStringList{QStringLiteral(STUB_SIGNER_PATH)}));
  addLease(QStringLiteral("l1"), 39, 1, 100);
  addSale(QStringLiteral("sale-1"), 1);

  stub.hold(1);
  QFuture<BoletaEmissionResult> emitted = boletas()->emitForSale(QStringLiteral("sale-1"));
  ASSERT_TRUE(waitUntil([&] { return stub.waiting() == 1; })) << "the signer is inside its call";
  // The event loop keeps turning: timers fire while the library works.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(0);
  EXPECT_TRUE(waitUntil([&] { return ticks >= 20; }));
  EXPECT_FALSE(emitted.isFinished());
  timer.stop();
  stub.hold(0);
  auto done = settle(emitted);
  ASSERT_TRUE(done.value);
  EXPECT_TRUE(done.value->issued);

  const auto uiThread = static_cast<unsigned long>(pthread_self());
  auto worker = settle(database().read([](db::SqliteConnection&) { return static_cast<unsigned long>(pthread_self()); }));
  EXPECT_NE(stub.lastThread(), uiThread);
  EXPECT_NE(stub.lastThread(), worker.value.value_or(0));
}

class FacturaFaultsTest : public EmissionFaultsTest {
 protected:
  std::shared_ptr<FacturaEmissionServiceImpl> facturas() {
    if (!facturas_) facturas_ = std::make_shared<FacturaEmissionServiceImpl>(context());
    return facturas_;
  }
  static FacturaDraft draft(const QString& rut) {
    FacturaDraft d;
    d.rut = rut;
    d.razonSocial = QStringLiteral("Cliente “Ñandú” Ltda.");
    FacturaDetalle a;
    a.nombre = QStringLiteral("Asesoría ✓");
    a.cantidad = DteNumber::ofInteger(1);
    a.precio = DteNumber::ofInteger(11900);
    d.detalle = {a};
    d.detalleProductIds = {QString()};
    return d;
  }
  std::shared_ptr<FacturaEmissionServiceImpl> facturas_;
};

TEST_F(FacturaFaultsTest, ABadReceiverRutIsRefusedBeforeAnyFolioAndTheSalesRowIsSigned) {
  addLease(QStringLiteral("f1"), 33, 1, 100);
  auto refused = settle(facturas()->emit(draft(QStringLiteral("11.111.111-2")), QStringLiteral("sale-1"), false));
  ASSERT_TRUE(refused.value);
  EXPECT_FALSE(refused.value->success);
  EXPECT_EQ(refused.value->message, QStringLiteral("El RUT del receptor no es válido: 11111111-2."));
  EXPECT_EQ(nextFolio(QStringLiteral("f1")), 1) << "no folio for a document the signer would refuse";

  // The sale's row (as its closing commit wrote it) is the one signed: one row, one folio.
  exec(QStringLiteral("DELETE FROM manual_invoices_local"));
  const auto row = facturas()->pendingRow(draft(QStringLiteral("11.111.111-1")), QStringLiteral("sale-2"));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->receptorRut, QStringLiteral("11111111-1"));
  ASSERT_FALSE(settle(database().manualInvoicesDao().insertPending(*row)).failure);
  auto issued = settle(facturas()->emit(draft(QStringLiteral("11.111.111-1")), QStringLiteral("sale-2"), false));
  ASSERT_TRUE(issued.value);
  EXPECT_TRUE(issued.value->success) << issued.value->message.toStdString();
  EXPECT_TRUE(issued.value->dteXml->contains(QStringLiteral("Ñandú")));
  EXPECT_EQ(queryOne(QStringLiteral("SELECT group_concat(id || ':' || status || ':' || folio) FROM manual_invoices_local")),
            row->id + QStringLiteral(":issued:1"));
  auto again = settle(facturas()->emit(draft(QStringLiteral("11.111.111-1")), QStringLiteral("sale-2"), false));
  ASSERT_TRUE(again.value);
  EXPECT_EQ(again.value->folio, 1);
  EXPECT_EQ(nextFolio(QStringLiteral("f1")), 2) << "an issued factura takes no second folio";
}

TEST_F(FacturaFaultsTest, RefusedFacturasWaitForTheCashierAfterThreeRetries) {
  addLeaseWithCaf(QStringLiteral("bad"), 33, 501, 600, 1, 100);
  auto first = settle(facturas()->emit(draft(QStringLiteral("11111111-1")), QStringLiteral("sale-1"), false));
  ASSERT_TRUE(first.value);
  EXPECT_TRUE(first.value->refused);
  for (int run = 0; run < 5; ++run) ASSERT_FALSE(settle(facturas()->processPending()).failure);
  EXPECT_EQ(queryOne(QStringLiteral("SELECT refusals || ':' || IFNULL(folio, '-') FROM manual_invoices_local")),
            QStringLiteral("4:-"));
  EXPECT_EQ(nextFolio(QStringLiteral("bad")), 505);
  addLease(QStringLiteral("good"), 33, 1, 100);
  server.reply("/invoice.InvoiceService/CreateInvoice", invoice::CreateInvoiceResponse());
  auto byHand = settle(facturas()->retryForSale(QStringLiteral("sale-1")));
  ASSERT_TRUE(byHand.value);
  EXPECT_TRUE(byHand.value->success) << byHand.value->message.toStdString();
}

}  // namespace
}  // namespace morvia::test
