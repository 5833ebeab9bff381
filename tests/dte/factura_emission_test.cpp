// Facturas and credit notes signed by the real signer library: folios from the local
// pool or (credit notes) from the server, the stored row, the report and the retries.
#include "dte_fixture.h"

#include "core/session/session_provider.h"
#include "features/dte/data/services/factura_emission_service_impl.h"
#include "proto/invoice.pb.h"
#include "proto/sii.pb.h"

namespace morvia::test {
namespace {

// Drives one factura service against the fixture's database and gRPC test server, and judges an
// emission from three sides: the returned result, the row in manual_invoices_local and the
// requests the server received. A test prepares the terminal and, where folios are local, a lease,
// then emits a draft. With reportNow the CreateInvoice call goes out during the emission; without
// it the row stays issued but unreported until a later run sends it. The service and the database
// last for the whole test, so later steps build on the rows and leases that earlier ones left.
class FacturaEmissionTest : public DteFixture {
 protected:
  // Everything an emission needs except a folio lease, which each test adds with its own range.
  // FailureTextsAndRetriesIntoTheSameRow leaves this out and takes the same steps one at a time,
  // to meet the refusal that belongs to each.
  void ready() {
    signIn();
    enrol();
    configureEmitter();
    server.reply("/invoice.InvoiceService/CreateInvoice", invoice::CreateInvoiceResponse());
  }
  // Built at the first call and then kept. FailureTextsAndRetriesIntoTheSameRow makes it before
  // signing in, so the service has to notice a session, an enrolment and an emitter that arrive
  // after its construction.
  std::shared_ptr<FacturaEmissionServiceImpl> service() {
    if (!service_) service_ = std::make_shared<FacturaEmissionServiceImpl>(context());
    return service_;
  }
  // A complete document, so that a refusal comes from the terminal's state and not from the draft.
  // The type decides whether a reference is attached.
  static FacturaDraft draft(int tipo = 33) {
    FacturaDraft d;
    d.tipoDte = tipo;
    d.rut = QStringLiteral("11111111-1");
    d.razonSocial = QStringLiteral("Cliente Ñandú Ltda.");
    d.giro = QStringLiteral("Servicios");
    d.direccion = QStringLiteral("Calle 2");
    d.comuna = QStringLiteral("Providencia");
    d.ciudad = QStringLiteral("Santiago");
    FacturaDetalle a;
    a.nombre = QStringLiteral("Asesoría");
    a.cantidad = DteNumber::ofInteger(2);
    a.precio = DteNumber::ofInteger(11900);
    a.codigo = QStringLiteral("SKU-9");
    // Copied from the first line, so both cost 11900 and carry SKU-9. Only the name and the
    // quantity differ; the real 1.5 checks that a fraction survives storage and enters the total.
    FacturaDetalle b = a;
    b.nombre = QStringLiteral("Traslado");
    b.cantidad = DteNumber::ofReal(1.5);
    d.detalle = {a, b};
    // One id for two lines on purpose: ids are matched by position, and the line without one is
    // reported with an empty product_id.
    d.detalleProductIds = {QStringLiteral("p-1")};
    // A credit note has to name the document it corrects, here factura 5. The credit note test
    // looks for this block in the signed XML.
    if (tipo == 61) {
      FacturaReferencia ref;
      ref.tpoDocRef = QStringLiteral("33");
      ref.folioRef = 5;
      ref.codRef = 1;
      ref.razonRef = QStringLiteral("Anula factura");
      ref.fchRef = QStringLiteral("2026-12-01");
      d.referencias = {ref};
    }
    return d;
  }
  // Without a sale the draft counts as an invoice form with net prices; with one its prices are
  // gross. A failed future is recorded as a test failure and yields a default result, so the
  // caller can still read its fields.
  FacturaEmissionResult emit(const FacturaDraft& d, std::optional<QString> sale = {}, bool reportNow = true) {
    auto out = settle(service()->emit(d, sale, reportNow));
    EXPECT_FALSE(out.failure) << (out.failure ? out.failure->message().toStdString() : "");
    return out.value.value_or(FacturaEmissionResult{});
  }
  // The default condition matches every row, so it suits tests that hold a single invoice; with
  // several rows, pass a condition that picks one. An SQL NULL comes back as the text "NULL".
  QString invoiceColumn(const QString& name, const QString& where = QStringLiteral("1")) {
    return queryOne(QStringLiteral("SELECT %1 FROM manual_invoices_local WHERE %2").arg(name, where));
  }
  std::shared_ptr<FacturaEmissionServiceImpl> service_;
};

TEST_F(FacturaEmissionTest, FacturaIsSignedFromThePoolStoredAndReported) {
  ready();
  // The range starts at 10 so that the folio checked below can only come from this lease and not
  // from a counter that starts at 1.
  addLease(QStringLiteral("f1"), 33, 10, 20);
  const FacturaEmissionResult r = emit(draft());
  ASSERT_TRUE(r.success) << r.message.toStdString();
  EXPECT_EQ(r.folio, 10);
  ASSERT_TRUE(r.dteXml);
  EXPECT_TRUE(r.dteXml->contains(QStringLiteral("<TipoDTE>33</TipoDTE>")));
  EXPECT_FALSE(r.dteXml->contains(QStringLiteral("MntBruto"))) << "invoice forms carry net prices";
  EXPECT_TRUE(server.callsTo("/sii.SiiService/LeaseFolios").empty()) << "a factura's folio is local";
  EXPECT_EQ(invoiceColumn(QStringLiteral("status")), QStringLiteral("issued"));
  EXPECT_EQ(invoiceColumn(QStringLiteral("reported")), QStringLiteral("1"));
  EXPECT_EQ(invoiceColumn(QStringLiteral("folio")), QStringLiteral("10"));
  EXPECT_EQ(invoiceColumn(QStringLiteral("org_id")), kOrg);
  EXPECT_EQ(invoiceColumn(QStringLiteral("detalle_product_ids_json")), QStringLiteral("[\"p-1\"]"));
  // The quantity is stored as the number 1.5, neither rounded nor turned into text, because a
  // retry reads its lines back from this column.
  EXPECT_TRUE(invoiceColumn(QStringLiteral("detalle_json")).contains(QStringLiteral("\"cantidad\":1.5")));
  EXPECT_TRUE(invoiceColumn(QStringLiteral("detalle_json")).contains(QStringLiteral("\"codigo\":\"SKU-9\"")));

  // The request must agree with the stored row: the same folio, this terminal's id, and no sale id
  // because the draft was emitted without one.
  const auto sent =
      server.callsTo("/invoice.InvoiceService/CreateInvoice").front().request<invoice::CreateInvoiceRequest>();
  EXPECT_EQ(sent.folio(), 10);
  EXPECT_EQ(sent.device_id(), kDevice.toStdString());
  EXPECT_EQ(sent.sale_local_id(), "");
  EXPECT_EQ(sent.detalle(0).product_id(), "p-1");
  EXPECT_EQ(sent.detalle(1).product_id(), "");
  EXPECT_NE(sent.internal_code(), 0);
}

// The same draft as in the test before, but tied to a sale and with reportNow off. The sale makes
// the prices gross, and the report is left for reportPending.
TEST_F(FacturaEmissionTest, SaleFacturaCarriesGrossPricesAndIsReportedLater) {
  ready();
  addLease(QStringLiteral("f1"), 33, 1, 50);
  const FacturaEmissionResult r = emit(draft(), QStringLiteral("sale-9"), false);
  ASSERT_TRUE(r.success) << r.message.toStdString();
  EXPECT_TRUE(r.dteXml->contains(QStringLiteral("<MntBruto>1</MntBruto>")));
  // 2 x 11900 + 1.5 x 11900 = 41650 paid, IVA included.
  EXPECT_TRUE(r.dteXml->contains(QStringLiteral("<MntTotal>41650</MntTotal>"))) << r.dteXml->toStdString();
  EXPECT_EQ(invoiceColumn(QStringLiteral("reported")), QStringLiteral("0"));
  EXPECT_TRUE(server.callsTo("/invoice.InvoiceService/CreateInvoice").empty());

  // Needs neither the draft nor the sale id again: the row holds what the report sends, including
  // sale-9.
  ASSERT_FALSE(settle(service()->reportPending()).failure);
  EXPECT_EQ(invoiceColumn(QStringLiteral("reported")), QStringLiteral("1"));
  const auto sent =
      server.callsTo("/invoice.InvoiceService/CreateInvoice").front().request<invoice::CreateInvoiceRequest>();
  EXPECT_EQ(sent.sale_local_id(), "sale-9");
}

TEST_F(FacturaEmissionTest, CreditNoteLeasesItsOneFolioFromTheServer) {
  ready();
  // A usable local lease of type 61, there to be ignored. Its next_num must still be 1 at the end,
  // which proves that the credit note's folio came from the server.
  addLease(QStringLiteral("local-61"), 61, 1, 100);
  server.onUnary<sii::LeaseFoliosRequest, sii::LeaseFoliosResponse>(
      "/sii.SiiService/LeaseFolios", [](const sii::LeaseFoliosRequest& r, const ReceivedCall&) {
        sii::LeaseFoliosResponse a;
        a.set_lease_id("nc-1");
        a.set_dte_code(r.dte_code());
        // A lease of exactly one folio, 7 to 7. The CAF covers 1 to 100, so 7 lies inside the
        // authorised range; with a CAF for other folios the signer would refuse it.
        a.set_lease_start(7);
        a.set_lease_end(7);
        a.set_caf_b64(DteFixture::cafB64(61, 1, 100).toStdString());
        return a;
      });
  const FacturaEmissionResult r = emit(draft(61));
  ASSERT_TRUE(r.success) << r.message.toStdString();
  EXPECT_EQ(r.folio, 7);
  EXPECT_TRUE(r.dteXml->contains(QStringLiteral("<Referencia>")));
  const auto lease = server.callsTo("/sii.SiiService/LeaseFolios").front().request<sii::LeaseFoliosRequest>();
  EXPECT_EQ(lease.want_count(), 1);
  EXPECT_EQ(lease.dte_code(), 61);
  EXPECT_EQ(number(QStringLiteral("SELECT next_num FROM sii_folio_leases WHERE id = 'local-61'")), 1);

  // With the server out of reach the credit note fails even though local-61 still has free folios:
  // there is no fallback to the local pool.
  server.fail("/sii.SiiService/LeaseFolios", grpc::UNAVAILABLE, "");
  const FacturaEmissionResult failed = emit(draft(61));
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.message, QStringLiteral("No se pudo arrendar folio para DTE 61: No se pudo conectar con el servidor."));
}

// Lifts one obstacle at a time, so the messages also fix the order of the checks: organisation,
// terminal, emitter, folio. From the emitter check on, a refused draft leaves a row that can be
// retried.
TEST_F(FacturaEmissionTest, FailureTextsAndRetriesIntoTheSameRow) {
  // Before the session and terminal checks nothing is stored.
  EXPECT_EQ(emit(draft()).message, QStringLiteral("sin organización en sesión."));
  signIn();
  EXPECT_EQ(emit(draft()).message, QStringLiteral("dispositivo no registrado."));
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM manual_invoices_local")), 0);

  enrol();
  // The sale id ties the attempts together. Every later try with it must land in the row whose id
  // is kept below.
  const QString sale = QStringLiteral("sale-1");
  EXPECT_EQ(emit(draft(), sale).message, QStringLiteral("configuración SII incompleta (emisor o certificado)."));
  const QString id = invoiceColumn(QStringLiteral("id"));
  configureEmitter();
  EXPECT_EQ(emit(draft(), sale).message, QStringLiteral("Sin folios disponibles offline para DTE 33."));
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM manual_invoices_local")), 1) << "the sale's row again";

  // The outbox retry of a sale's factura: no folio yet replaces the error of the same row...
  ASSERT_FALSE(settle(service()->processPending()).failure);
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM manual_invoices_local")), 1);
  EXPECT_EQ(invoiceColumn(QStringLiteral("last_error")), QStringLiteral("Sin folios disponibles offline para DTE 33."));
  // ...and once folios exist the same row is issued and reported.
  server.reply("/invoice.InvoiceService/CreateInvoice", invoice::CreateInvoiceResponse());
  addLease(QStringLiteral("f1"), 33, 1, 10);
  // One run does both steps, signing and reporting. The CreateInvoice answer had to be set by hand
  // because this test never calls ready().
  ASSERT_FALSE(settle(service()->processPending()).failure);
  EXPECT_EQ(invoiceColumn(QStringLiteral("id")), id);
  EXPECT_EQ(invoiceColumn(QStringLiteral("status")), QStringLiteral("issued"));
  EXPECT_EQ(invoiceColumn(QStringLiteral("last_error")), QStringLiteral("NULL"));
  EXPECT_EQ(invoiceColumn(QStringLiteral("reported")), QStringLiteral("1"));
}

TEST_F(FacturaEmissionTest, ReportFailureStillSucceedsAndRetriesKeepToTheirEnvironment) {
  ready();
  addLease(QStringLiteral("f1"), 33, 1, 10);
  // Replaces the good answer set by ready(). The factura is already signed and stored when the
  // report fails, so the emission still counts as a success and only reported stays 0.
  server.fail("/invoice.InvoiceService/CreateInvoice", grpc::DEADLINE_EXCEEDED, "");
  const FacturaEmissionResult r = emit(draft());
  EXPECT_TRUE(r.success);
  EXPECT_EQ(invoiceColumn(QStringLiteral("reported")), QStringLiteral("0"));

  // A certification document waits for the certification environment; a row whose
  // stored JSON cannot be read is marked and skipped without stopping the others.
  const QString insert = QStringLiteral(
      "INSERT INTO manual_invoices_local (id, org_id, dte_code, environment, receptor_rut, receptor_razon_social, "
      "detalle_json, status, last_error, sale_local_id) "
      "VALUES ('%1', 'org-1', 33, '%2', '1-9', 'X', '%3', 'pending', 'antes', 'sale-' || '%1')");
  // Complete and signable, so nothing but its environment holds it back. The old error "antes" is
  // a marker: an attempt would replace or clear it.
  exec(insert.arg(QStringLiteral("dev-row"), QStringLiteral("development"),
                  QStringLiteral("[{\"nombre\":\"a\",\"cantidad\":1,\"precio\":100}]")));
  // The name is a number where text is required, so reading the lines throws before anything can
  // be signed.
  exec(insert.arg(QStringLiteral("bad-row"), QStringLiteral("production"), QStringLiteral("[{\"nombre\":1}]")));
  // Its receiver 1-9 has a valid check digit (1 x 2 = 2, 11 - 2 = 9), so the row gets past the RUT
  // check and can be issued.
  exec(insert.arg(QStringLiteral("ok-row"), QStringLiteral("production"),
                  QStringLiteral("[{\"nombre\":\"a\",\"cantidad\":1,\"precio\":100}]")));
  server.reply("/invoice.InvoiceService/CreateInvoice", invoice::CreateInvoiceResponse());
  ASSERT_FALSE(settle(service()->processPending()).failure);
  EXPECT_EQ(invoiceColumn(QStringLiteral("last_error"), QStringLiteral("id = 'dev-row'")), QStringLiteral("antes"));
  EXPECT_EQ(invoiceColumn(QStringLiteral("status"), QStringLiteral("id = 'dev-row'")), QStringLiteral("pending"));
  EXPECT_TRUE(invoiceColumn(QStringLiteral("last_error"), QStringLiteral("id = 'bad-row'"))
                  .startsWith(QStringLiteral("JSON de documento inválido")));
  EXPECT_EQ(invoiceColumn(QStringLiteral("status"), QStringLiteral("id = 'ok-row'")), QStringLiteral("issued"));

  // Also covers the first factura, whose report timed out. The development row is still pending,
  // so the count leaves it out.
  ASSERT_FALSE(settle(service()->reportPending()).failure);
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM manual_invoices_local WHERE status = 'issued' AND reported = 0")),
            0);
}

}  // namespace
}  // namespace morvia::test
