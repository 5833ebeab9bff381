// The tax-authority and invoice data sources over real gRPC on loopback: what goes out,
// what comes back and the Spanish texts of every failure.
#include "dte_fixture.h"

#include "core/grpc/grpc_error.h"
#include "features/dte/data/datasources/invoice_grpc_datasource.h"
#include "features/dte/data/datasources/sii_grpc_datasource.h"
#include "proto/invoice.pb.h"
#include "proto/sii.pb.h"

namespace morvia::test {
namespace {

using Sii = SiiGrpcDatasource;

// Each test here signs in, scripts the loopback server by method path, calls a data source read
// from the scope's providers and settles the future into an outcome holding a value or a failure.
// It then checks the request as the server received it, the mapped result, or the failure's type,
// kind and text. A later script for a path replaces the earlier one, so the order of scripts and
// calls within a test matters.
class SiiDatasourceTest : public DteFixture {
 protected:
  std::shared_ptr<SiiGrpcDatasource> sii() { return scope.read(siiGrpcDatasourceProvider); }
  template <class T>
  QString failureText(QFuture<T> f) {
    auto out = settle(std::move(f));
    EXPECT_TRUE(out.failure);
    // A call that succeeds against expectation gives an empty text here, so the caller's
    // comparison fails too and nothing is read from an absent failure.
    return out.failure ? out.failure->message() : QString();
  }
};

TEST_F(SiiDatasourceTest, LeaseAndRestoreCarryTheirFields) {
  signIn();
  // The answer is built from the request, so a field lost on the way out shows in the lease:
  // device-1 gives lease-device-1, and 50 wanted folios give an end of 100 + 50 = 150.
  server.onUnary<sii::LeaseFoliosRequest, sii::LeaseFoliosResponse>(
      "/sii.SiiService/LeaseFolios", [](const sii::LeaseFoliosRequest& r, const ReceivedCall&) {
        sii::LeaseFoliosResponse a;
        a.set_lease_id("lease-" + r.device_id());
        a.set_dte_code(r.dte_code());
        a.set_lease_start(101);
        a.set_lease_end(100 + r.want_count());
        a.set_caf_b64("Q0FG");
        // Differs on purpose from the "production" asked for: the lease must report the
        // environment the server answered, not repeat the request's.
        a.set_environment("development");
        return a;
      });
  auto leased = settle(sii()->leaseFolios(kDevice, 39, 50, QStringLiteral("production")));
  ASSERT_TRUE(leased.value);
  EXPECT_EQ(leased.value->leaseId, QStringLiteral("lease-device-1"));
  EXPECT_EQ(leased.value->leaseEnd, 150);
  EXPECT_EQ(leased.value->environment, QStringLiteral("development"));
  const auto request = server.callsTo("/sii.SiiService/LeaseFolios").front().request<sii::LeaseFoliosRequest>();
  EXPECT_EQ(request.environment(), "production");
  EXPECT_EQ(request.want_count(), 50);
  EXPECT_TRUE(server.callsTo("/sii.SiiService/LeaseFolios").front().header("x-api-key"));

  sii::ListDeviceLeasesResponse leases;
  // The two rows differ in their numbers, so swapped fields or rows show up: i = 1 gives type 33,
  // folios 101 to 200 and next folio 150.
  for (int i = 0; i < 2; ++i) {
    auto* l = leases.add_leases();
    l->set_lease_id("l" + std::to_string(i));
    l->set_dte_code(i == 0 ? 39 : 33);
    l->set_lease_start(1 + i * 100);
    l->set_lease_end(100 + i * 100);
    l->set_next_folio(50 + i * 100);
    l->set_caf_b64("X");
    l->set_status("active");
  }
  server.reply("/sii.SiiService/ListDeviceLeases", leases);
  auto listed = settle(sii()->listDeviceLeases(kDevice, QStringLiteral("development")));
  ASSERT_TRUE(listed.value);
  ASSERT_EQ(listed.value->size(), 2);
  EXPECT_EQ((*listed.value)[1].dteCode, 33);
  EXPECT_EQ((*listed.value)[1].nextFolio, 150);
  const auto listRequest =
      server.callsTo("/sii.SiiService/ListDeviceLeases").front().request<sii::ListDeviceLeasesRequest>();
  // The call takes no document type, so the request leaves this field at its default of 0.
  EXPECT_EQ(listRequest.dte_code(), 0);
  EXPECT_EQ(listRequest.environment(), "development");
}

TEST_F(SiiDatasourceTest, StatusesBecomeTheirKindsAndTexts) {
  signIn();
  struct Case {
    grpc::StatusCode code;
    std::string serverText;
    // What leaseFolios must say; otherText is what listCerts must say for the same status. They
    // differ only in the RESOURCE_EXHAUSTED rows.
    QString leaseText;
    QString otherText;
    // Separates the two rows that share RESOURCE_EXHAUSTED: true where the folios ran out, false
    // where the answer was too large. The other codes are unaffected by it.
    bool foliosExhausted = false;
  };
  // Connection failures replace the server's text ("down") with a fixed sentence, a refusal passes
  // its text on ("prohibido"), and a status with no text falls back to its number, 13 for
  // INTERNAL.
  const Case cases[] = {
      {grpc::UNAVAILABLE, "down", QStringLiteral("No se pudo conectar con el servidor."),
       QStringLiteral("No se pudo conectar con el servidor.")},
      {grpc::DEADLINE_EXCEEDED, "", QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo."),
       QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo.")},
      {grpc::RESOURCE_EXHAUSTED, "sin folios en el rango", QStringLiteral("No hay folios disponibles. Carga un nuevo CAF."),
       QStringLiteral("sin folios en el rango"), true},
      // The runtime's own status 8 for an answer past the channel's limit (a 70 MB CAF):
      // the file is too large, never "no folios".
      {grpc::RESOURCE_EXHAUSTED, "Received message larger than max (73400320 vs. 67108864)",
       QStringLiteral("El CAF que envió el servidor es demasiado grande."),
       QStringLiteral("La respuesta del servidor es demasiado grande.")},
      {grpc::INTERNAL, "", QStringLiteral("Error desconocido (13)"), QStringLiteral("Error desconocido (13)")},
      {grpc::PERMISSION_DENIED, "prohibido", QStringLiteral("prohibido"), QStringLiteral("prohibido")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Both methods get the same status and text, so a difference between the two messages can come
    // only from the client's reading of them.
    server.fail("/sii.SiiService/LeaseFolios", c.code, c.serverText);
    server.fail("/sii.SiiService/ListCerts", c.code, c.serverText);
    auto lease = settle(sii()->leaseFolios(kDevice, 39, 10, QStringLiteral("production")));
    ASSERT_TRUE(lease.failure);
    EXPECT_TRUE(lease.failure->is<SiiException>());
    EXPECT_EQ(lease.failure->message(), c.leaseText);
    // An oversized answer must not carry the kind that its status code maps to, or callers could
    // take it for a shortage of folios; it is expected as Other.
    const bool oversized = c.code == grpc::RESOURCE_EXHAUSTED && !c.foliosExhausted;
    EXPECT_EQ(lease.failure->callFailure(), oversized ? CallFailure::Other : GrpcError::kindOf(c.code));
    EXPECT_EQ(failureText(sii()->listCerts()), c.otherText);
  }
}

TEST_F(SiiDatasourceTest, SigningMaterialLookupAndCertificates) {
  signIn();
  // NOT_FOUND counts as an answer here: the call succeeds with an empty value, hence the two
  // checks, first that a value came and then that it holds nothing.
  server.fail("/sii.SiiService/GetSigningMaterial", grpc::NOT_FOUND, "no hay");
  auto none = settle(sii()->getSigningMaterial(kDevice));
  ASSERT_TRUE(none.value);
  EXPECT_FALSE(*none.value);
  // Here the refusal gets a fixed sentence and the server's "no" is dropped, unlike listCerts,
  // which shows the server's own text.
  server.fail("/sii.SiiService/GetSigningMaterial", grpc::PERMISSION_DENIED, "no");
  EXPECT_EQ(failureText(sii()->getSigningMaterial(kDevice)),
            QStringLiteral("Este terminal no está autorizado para firmar documentos."));

  sii::ListSiiCertsResponse certs;
  // One certificate with an empty date, a full timestamp and a word that is no date. The
  // unreadable ones are left unset and the certificate is still listed; the timestamp keeps only
  // its day.
  auto* c = certs.add_certs();
  c->set_id("c1");
  c->set_valid_from("");
  c->set_valid_until("2027-03-01T00:00:00Z");
  c->set_updated_at("ayer");
  c->set_active(true);
  server.reply("/sii.SiiService/ListCerts", certs);
  auto listed = settle(sii()->listCerts());
  ASSERT_TRUE(listed.value);
  ASSERT_EQ(listed.value->size(), 1);
  EXPECT_FALSE(listed.value->front().validFrom);
  EXPECT_EQ(listed.value->front().validUntil, QDate(2027, 3, 1));
  EXPECT_FALSE(listed.value->front().updatedAt);
  EXPECT_FALSE(Sii::parseDate(QStringLiteral("31/12/2026")));

  // This lookup says "not found" inside a successful response, not by a status, and must also end
  // as an empty value.
  sii::GetDteByInternalCodeResponse notFound;
  notFound.set_found(false);
  server.reply("/sii.SiiService/GetDteByInternalCode", notFound);
  auto lookup = settle(sii()->getDteByInternalCode(1234567890123456));
  ASSERT_TRUE(lookup.value);
  EXPECT_FALSE(*lookup.value);
}

TEST_F(SiiDatasourceTest, InvoiceReportMapsLinesAndFailures) {
  signIn();
  server.reply("/invoice.InvoiceService/CreateInvoice", invoice::CreateInvoiceResponse());
  InvoiceReport report;
  report.dteCode = 61;
  report.folio = 7;
  FacturaDetalle a;
  a.nombre = QStringLiteral("Uno");
  a.cantidad = DteNumber::ofReal(1.5);
  a.precio = DteNumber::ofInteger(1000);
  a.codigo = QStringLiteral("SKU-1");
  FacturaDetalle b = a;
  b.nombre = QStringLiteral("Dos");
  report.detalle = {a, b};
  // One id for two lines: ids are matched by position, so the first line goes out with p-1 and the
  // second, past the end of the list, with an empty id.
  report.productIds = {QStringLiteral("p-1")};
  report.referencias = {FacturaReferencia{QStringLiteral("33"), 12}};
  ASSERT_TRUE(settle(scope.read(invoiceGrpcDatasourceProvider)->createInvoice(report)).value);
  const auto sent = server.callsTo("/invoice.InvoiceService/CreateInvoice").front().request<invoice::CreateInvoiceRequest>();
  ASSERT_EQ(sent.detalle_size(), 2);
  EXPECT_EQ(sent.detalle(0).product_id(), "p-1");
  EXPECT_EQ(sent.detalle(1).product_id(), "");
  EXPECT_DOUBLE_EQ(sent.detalle(0).cantidad(), 1.5);
  EXPECT_EQ(sent.referencias(0).folio_ref(), 12);
  // The report was given no issue time, and that goes out as empty text.
  EXPECT_EQ(sent.issued_at(), "");

  server.fail("/invoice.InvoiceService/CreateInvoice", grpc::UNAVAILABLE, "x");
  // The same kinds of failure as in the other data source, but wrapped in the invoice's own
  // exception type.
  auto failed = settle(scope.read(invoiceGrpcDatasourceProvider)->createInvoice(report));
  ASSERT_TRUE(failed.failure);
  EXPECT_TRUE(failed.failure->is<InvoiceException>());
  EXPECT_EQ(failed.failure->callFailure(), CallFailure::Unavailable);
  server.fail("/invoice.InvoiceService/CreateInvoice", grpc::INTERNAL, "");
  failed = settle(scope.read(invoiceGrpcDatasourceProvider)->createInvoice(report));
  EXPECT_EQ(failed.failure->message(), QStringLiteral("Error desconocido (13)"));
  EXPECT_TRUE(failed.failure->is<InvoiceException>());
}

}  // namespace
}  // namespace morvia::test
