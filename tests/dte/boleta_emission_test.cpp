// Boletas of local sales signed by the real signer library: the row, the folio, the XML
// copy (verified by xmlsec1), every recorded failure and the batch report.
#include "dte_fixture.h"

#include "core/security/security_providers.h"
#include "core/session/session_provider.h"
#include "database/tables/schema.h"
#include "core/security/signing_material.h"
#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/dte/data/signer/sii_dte_signer.h"
#include "proto/sii.pb.h"
#include "taxsign_checks.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace morvia::test {
namespace {

// Drives the emission service against the fixture's database, key store and fake server, then
// checks the outcome in the stored rows and in the copies on disk. The service is created on first
// use and kept, so a test that changes the scope must reset service_ for the next call to build
// one from a new context.
class BoletaEmissionTest : public DteFixture {
 protected:
  // Sets up what an emission needs apart from a folio lease and a sale, which each test adds
  // itself.
  void ready() {
    signIn();
    enrol();
    configureEmitter();
  }
  std::shared_ptr<BoletaEmissionServiceImpl> service() {
    if (!service_) service_ = std::make_shared<BoletaEmissionServiceImpl>(context());
    return service_;
  }
  // A boleta that cannot be issued is still a normal result with a message. A failed future is
  // therefore unexpected here, and it is reported before an empty result is returned.
  BoletaEmissionResult emitFor(const QString& saleId) {
    auto done = settle(service()->emitForSale(saleId));
    EXPECT_FALSE(done.failure) << done.failure->message().toStdString();
    return done.value.value_or(BoletaEmissionResult{});
  }
  // The name is pasted into the SELECT as it is, so an expression such as length(internal_code)
  // works too. A NULL comes back as the text "NULL".
  QString column(const QString& saleId, const QString& name) {
    return queryOne(QStringLiteral("SELECT %1 FROM sii_dte_local WHERE sale_local_id = '%2'").arg(name, saleId));
  }
  // next_num is the folio the lease will hand out next, so it moves by one for each folio taken.
  qint64 nextFolio(const QString& lease) {
    return number(QStringLiteral("SELECT next_num FROM sii_folio_leases WHERE id = '%1'").arg(lease));
  }
  // The list is empty while the folder does not exist, which lets a test poll it before the first
  // copy is written.
  QStringList copies() {
    return QDir(dir.filePath(QStringLiteral("Documents/out/dte"))).entryList(QDir::Files);
  }
  std::shared_ptr<BoletaEmissionServiceImpl> service_;
};

TEST(BoletaLines, SaleLinesBecomeSignerLines) {
  db::LocalSaleItem unit;
  unit.productName = QStringLiteral("Pan");
  unit.unitPriceCents = 990;
  unit.quantity = 3;
  unit.promoDiscountCents = 250;
  BoletaDetalle d = BoletaEmissionServiceImpl::toDetalle(unit);
  // Cents are cut to whole pesos, not rounded: 990 becomes 9 and a discount of 250 becomes 2.
  // Without a weight the quantity is the unit count, in UN.
  EXPECT_EQ(d, (BoletaDetalle{QStringLiteral("Pan"), DteNumber::ofInteger(3), 9, QStringLiteral("UN"), 2, 0}));

  db::LocalSaleItem weighed = unit;
  weighed.weightQty = 0.75;
  weighed.unitPriceCents = 99;
  weighed.promoDiscountCents = 0;
  weighed.isTaxExempt = true;
  d = BoletaEmissionServiceImpl::toDetalle(weighed);
  // The weight replaces the unit count of 3, and the unit is KG when none is given. A price of 99
  // cents is cut to 0, and the exempt flag becomes 1.
  EXPECT_EQ(d, (BoletaDetalle{QStringLiteral("Pan"), DteNumber::ofReal(0.75), 0, QStringLiteral("KG"), 0, 1}));

  // A weight of zero counts as no weight, so the line falls back to UN.
  weighed.weightQty = 0.0;
  EXPECT_EQ(BoletaEmissionServiceImpl::toDetalle(weighed).unidadMedida, QStringLiteral("UN"));
  weighed.weightQty = 1.5;
  weighed.weightUnit = QStringLiteral("LT");
  EXPECT_EQ(BoletaEmissionServiceImpl::toDetalle(weighed).unidadMedida, QStringLiteral("LT"));

  // The product name "Pan" is still set on this copy, so the check shows that the service name
  // wins over it.
  db::LocalSaleItem service = unit;
  service.serviceId = QStringLiteral("s-1");
  service.serviceName = QStringLiteral("Corte de pelo");
  EXPECT_EQ(BoletaEmissionServiceImpl::toDetalle(service).nombre, QStringLiteral("Corte de pelo"));
}

// Follows one sale to the end: the row is issued with folio 1, the lease moves to 2, and one
// signed copy reaches the disk. The row starts as not reported, because sending it to the server
// is a separate step.
TEST_F(BoletaEmissionTest, SignsStoresAndWritesAVerifiableCopyOnce) {
  ready();
  addLease(QStringLiteral("l1"), 39, 1, 100);
  addSale(QStringLiteral("sale-1"));
  EXPECT_EQ(emitFor(QStringLiteral("sale-1")), (BoletaEmissionResult{true, QString()}));

  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("status")), QStringLiteral("issued"));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("folio")), QStringLiteral("1"));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("reported")), QStringLiteral("0"));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("last_error")), QStringLiteral("NULL"));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("length(internal_code)")), QStringLiteral("16"));
  const QString xml = column(QStringLiteral("sale-1"), QStringLiteral("dte_xml"));
  EXPECT_TRUE(xml.contains(QStringLiteral("<Folio>1</Folio>")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<QtyItem>3</QtyItem>")));
  EXPECT_EQ(nextFolio(QStringLiteral("l1")), 2);

  // The copy may land after the emission has settled, so the test waits for it before counting
  // files.
  ASSERT_TRUE(waitUntil([&] { return !copies().isEmpty(); }));
  const QStringList files = copies();
  ASSERT_EQ(files.size(), 1);
  // The file name starts with the document code and the folio, 39 and 1.
  EXPECT_TRUE(files.front().startsWith(QStringLiteral("39_1_"))) << files.front().toStdString();
  EXPECT_TRUE(files.front().endsWith(QStringLiteral(".xml")));
  QFile copy(dir.filePath(QStringLiteral("Documents/out/dte/")) + files.front());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  const QByteArray bytes = copy.readAll();
  // The raw bytes go to the verifier, since decoding and encoding the text again could change what
  // was signed.
  const auto verified = taxsign_test::xmlsecVerify(bytes.toStdString());
  EXPECT_TRUE(verified.ok) << verified.output;
  // Each accented letter is one byte here, as in ISO-8859-1; in UTF-8 each would take two and the
  // search would fail.
  EXPECT_TRUE(bytes.contains("\xd1u\xf1oa")) << "the copy is in the encoding it declares";

  // Charging the same sale again takes no second folio.
  emitFor(QStringLiteral("sale-1"));
  EXPECT_EQ(nextFolio(QStringLiteral("l1")), 2);
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("folio")), QStringLiteral("1"));
}

// Each case starts from a working setup, breaks one thing and emits a sale. The sale must keep a
// pending row with the reason, and the lease must still stand at folio 1. The setup is then
// repaired for the next case.
TEST_F(BoletaEmissionTest, ChecksBeforeTheFolioRecordTheirTextsAndTakeNoFolio) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    QString expected;
    // Set where the message goes on with a detail that is not fixed, such as the loader's own
    // error.
    bool prefixOnly = false;
  };
  const Case cases[] = {
      {"signed out", [this] { scope.read(sessionProvider)->clear(); },
       QStringLiteral("Sin organización en sesión.")},
      {"no emitter row", [this] { exec(QStringLiteral("DELETE FROM sii_emisor_config")); },
       QStringLiteral("Configuración SII incompleta (emisor o certificado).")},
      {"no certificate", [this] {
         exec(QStringLiteral("UPDATE sii_emisor_config SET cert_material_enc = ''"));
       }, QStringLiteral("Configuración SII incompleta (emisor o certificado).")},
      {"no signer", [this] {
         scope.overrideValue(siiDteSignerProvider,
                               std::make_shared<SiiDteSigner>(QStringList{QStringLiteral("/nonexistent/libtaxsign.so")}));
       }, QStringLiteral("no se pudo cargar la librería nativa: "), true},
      {"key lost", [this] {
         // Replaces the device key with another one, so the stored certificate material can no
         // longer be opened. A new vault is made over the key store so that the changed key is the
         // one it reads.
         keyStore->key = QByteArray(32, 'k');
         scope.overrideFactory(signingMaterialVaultProvider, [](Scope& s) {
           return std::make_shared<SigningMaterialVault>(s.read(deviceKeyStoreProvider));
         });
       },
       QStringLiteral("Firma no disponible en este equipo ("), true},
      {"empty pool", [this] { exec(QStringLiteral("DELETE FROM sii_folio_leases")); },
       QStringLiteral("Sin folios disponibles offline para DTE 39.")},
      // No Secret Service on the session bus: the certificate could never be stored, and
      // that, not the configuration, is the cause to name.
      {"no keychain, nothing stored", [this] {
         exec(QStringLiteral("UPDATE sii_emisor_config SET cert_material_enc = ''"));
         keychainWithNoService();
       }, keychainUnreachableMessage()},
      {"no keychain, material stored", [this] { keychainWithNoService(); }, keychainUnreachableMessage()},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows of earlier cases stay in the table, so each case needs its own sale id to read back its
    // own error.
    const QString sale = QStringLiteral("sale-%1").arg(++n);
    // The lease id is the same in every case, so the old lease goes before it is added again.
    exec(QStringLiteral("DELETE FROM sii_folio_leases"));
    ready();
    addLease(QStringLiteral("l1"), 39, 1, 100);
    addSale(sale, 1);
    // The break comes after the setup, which would otherwise undo it, and before the service is
    // dropped, so the new one is built from the broken scope.
    c.breakIt();
    service_.reset();
    const BoletaEmissionResult result = emitFor(sale);
    EXPECT_FALSE(result.issued);
    // The repairs come before the checks, which only need the result and the stored row. The
    // signer, keychain and key store are put back, and the key and emitter row are cleared for
    // ready() to set up again.
    scope.overrideFactory(siiDteSignerProvider, [](Scope&) { return std::make_shared<SiiDteSigner>(); });
    keychain->readUnavailable = keychain->writeUnavailable = false;
    scope.overrideValue<DeviceKeyStore>(deviceKeyStoreProvider, keyStore);
    keyStore->key.reset();
    exec(QStringLiteral("DELETE FROM sii_emisor_config"));
    const QString error = column(sale, QStringLiteral("last_error"));
    EXPECT_EQ(result.message, error) << "the counter is told why the document stays pending";
    if (c.prefixOnly) EXPECT_TRUE(error.startsWith(c.expected)) << error.toStdString();
    else EXPECT_EQ(error, c.expected);
    if (QString(c.name) == QLatin1String("key lost")) {
      EXPECT_TRUE(error.endsWith(QStringLiteral("). Sincroniza con red para recuperar el certificado.")));
    }
    EXPECT_EQ(column(sale, QStringLiteral("status")), QStringLiteral("pending"));
    EXPECT_EQ(column(sale, QStringLiteral("dte_code")), QStringLiteral("39"));
    // The empty pool case deleted the lease, so there is no next folio to read.
    if (QString(c.name) != QLatin1String("empty pool")) {
      EXPECT_EQ(nextFolio(QStringLiteral("l1")), 1);
    }
  }
}

TEST_F(BoletaEmissionTest, ASignerRefusalConsumesTheFolioAndTheRetryKeepsOneRow) {
  ready();
  // The CAF of this lease authorises other folios: the signer refuses.
  addLeaseWithCaf(QStringLiteral("bad"), 39, 501, 600, 1, 100);
  addSale(QStringLiteral("sale-1"));
  emitFor(QStringLiteral("sale-1"));
  const QString refusal = column(QStringLiteral("sale-1"), QStringLiteral("last_error"));
  EXPECT_NE(refusal, QStringLiteral("NULL"));
  // The reason must be the signer's own answer, not the text recorded for an exception.
  EXPECT_FALSE(refusal.startsWith(QStringLiteral("Excepción")));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("status")), QStringLiteral("pending"));
  // The lease starts at 501 while its CAF covers 1 to 100. Folio 501 was taken before the signer
  // refused, so the next one is 502.
  EXPECT_EQ(nextFolio(QStringLiteral("bad")), 502) << "a folio taken by a failed signing is not given back";

  addLease(QStringLiteral("good"), 39, 1, 100);
  // The retry works from the pending row and updates it in place, so the count stays at one. It
  // takes folio 1 of the new lease, and success clears the old error.
  ASSERT_FALSE(settle(service()->processPending()).failure);
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM sii_dte_local")), 1);
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("status")), QStringLiteral("issued"));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("folio")), QStringLiteral("1"));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("last_error")), QStringLiteral("NULL"));
  EXPECT_EQ(column(QStringLiteral("sale-1"), QStringLiteral("reported")), QStringLiteral("0"));
}

TEST_F(BoletaEmissionTest, ReportsIssuedRowsInOneBatch) {
  ready();
  addLease(QStringLiteral("l1"), 39, 1, 100);
  for (int i = 1; i <= 3; ++i) {
    addSale(QStringLiteral("sale-%1").arg(i), 1);
    emitFor(QStringLiteral("sale-%1").arg(i));
  }
  // This row is pending and never emitted, so it must stay out of the batch: four rows exist, but
  // three are sent.
  addSale(QStringLiteral("pending-sale"), 1);
  exec(QStringLiteral("INSERT INTO sii_dte_local (sale_local_id, status, created_at) VALUES ('pending-sale', "
                      "'pending', 0)"));

  // With the server down the call still succeeds and no row is marked, which leaves all three for
  // the next attempt.
  server.fail("/sii.SiiService/ReportFolioConsumption", grpc::UNAVAILABLE, "caído");
  EXPECT_FALSE(settle(service()->reportPending()).failure) << "a server failure is absorbed";
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM sii_dte_local WHERE reported = 1")), 0);

  sii::ReportFolioConsumptionResponse accepted;
  accepted.set_accepted(3);
  server.reply("/sii.SiiService/ReportFolioConsumption", accepted);
  EXPECT_FALSE(settle(service()->reportPending()).failure);
  const auto calls = server.callsTo("/sii.SiiService/ReportFolioConsumption");
  // The first call is the one that failed and the last is the retry, which carries the three
  // documents in a single request.
  ASSERT_EQ(calls.size(), 2u);
  const auto sent = calls.back().request<sii::ReportFolioConsumptionRequest>();
  ASSERT_EQ(sent.items_size(), 3);
  EXPECT_EQ(sent.items(0).device_id(), kDevice.toStdString());
  EXPECT_EQ(sent.items(0).status(), "issued");
  EXPECT_EQ(sent.items(0).dte_code(), 39);
  EXPECT_FALSE(sent.items(0).dte_xml().empty());
  EXPECT_EQ(sent.items(0).issued_at(), "");
  // Rows are marked as reported only after the server has answered, and the pending one is not
  // among them.
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM sii_dte_local WHERE reported = 1")), 3);
}

}  // namespace
}  // namespace morvia::test
