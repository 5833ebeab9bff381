// The counter's tax documents in the real program, by keyboard once the selling screen
// is open:
// - a manual factura on a terminal that holds no factura folios is refused, retried twice
//   and cancelled ("La factura no se emitió."): one pending row while it waits, none after;
// - a factura at the counter for a customer this terminal has never seen (the RUT typed
//   with dots and a lower-case check letter; the server's search lists a near miss first),
//   which leases the factura folios;
// - the program restarted with those folios on hand: the cancelled factura is never issued
//   and no folio goes to it;
// - a boleta sold, then the boleta and the factura annulled from F10 → "Nota de crédito",
//   each found by scanning its internal code: each credit note's signed MntTotal is its
//   document's.
// After every tax-document dialog the keyboard is back in the code field: the scanner and
// F10 work at once.

#include "end_to_end_fixture.h"

#include "proto/invoice.pb.h"

#include <QtCore/QRegularExpression>


namespace morvia::test {
namespace {

const char* const kCreateInvoice = "/invoice.InvoiceService/CreateInvoice";
const char* const kDteByInternalCode = "/sii.SiiService/GetDteByInternalCode";

// The text of the first `<tag>` in `xml`, or empty.
QString counterXmlField(const QString& xml, const QString& tag) {
  const QRegularExpression pattern(QStringLiteral("<%1>([^<]*)</%1>").arg(tag));
  return pattern.match(xml).captured(1);
}

// One issued document as the server received it: its signed XML and its internal code.
struct CounterSignedDocument {
  QString xml;
  qint64 internalCode = 0;
};

class CounterEndToEnd : public EndToEnd {
 protected:
  // The document `dteCode`/`folio` as the program reported it, boletas by their folio
  // report and facturas and credit notes by the invoice upload.
  std::optional<CounterSignedDocument> reported(int dteCode, int folio) const {
    for (const QByteArray& request : requestsTo(kCreateInvoice)) {
      invoice::CreateInvoiceRequest upload;
      if (!upload.ParseFromString(request.toStdString())) continue;
      if (upload.dte_code() == dteCode && upload.folio() == folio)
        return CounterSignedDocument{QString::fromStdString(upload.dte_xml()), upload.internal_code()};
    }
    for (const QByteArray& request : requestsTo(kReportFolios)) {
      sii::ReportFolioConsumptionRequest report;
      if (!report.ParseFromString(request.toStdString())) continue;
      for (const auto& item : report.items())
        if (item.dte_code() == dteCode && item.folio() == folio && !item.dte_xml().empty())
          return CounterSignedDocument{QString::fromStdString(item.dte_xml()), item.internal_code()};
    }
    return std::nullopt;
  }

  CounterSignedDocument awaitReported(int dteCode, int folio) {
    std::optional<CounterSignedDocument> found;
    EXPECT_TRUE(waitUntil([&] { return (found = reported(dteCode, folio)).has_value(); }, 30000))
        << "document " << dteCode << "/" << folio << " was not reported; calls:\n" << calledPaths();
    return found.value_or(CounterSignedDocument{});
  }

  // What the server answers for a document's internal code: its lines, receptor and total
  // as its signed XML states them (prices gross or net, as the document wrote them).
  static sii::GetDteByInternalCodeResponse lookupOf(const CounterSignedDocument& document, bool withReceptor) {
    const QString& xml = document.xml;
    sii::GetDteByInternalCodeResponse answer;
    answer.set_found(true);
    answer.set_dte_code(counterXmlField(xml, QStringLiteral("TipoDTE")).toInt());
    answer.set_folio(counterXmlField(xml, QStringLiteral("Folio")).toInt());
    answer.set_internal_code(document.internalCode);
    answer.set_status("issued");
    answer.set_issued_at((counterXmlField(xml, QStringLiteral("FchEmis")) + QStringLiteral("T12:00:00")).toStdString());
    if (withReceptor) {
      answer.set_receptor_rut(counterXmlField(xml, QStringLiteral("RUTRecep")).toStdString());
      answer.set_receptor_razon_social(counterXmlField(xml, QStringLiteral("RznSocRecep")).toStdString());
      answer.set_receptor_giro(counterXmlField(xml, QStringLiteral("GiroRecep")).toStdString());
      answer.set_receptor_direccion(counterXmlField(xml, QStringLiteral("DirRecep")).toStdString());
      answer.set_receptor_comuna(counterXmlField(xml, QStringLiteral("CmnaRecep")).toStdString());
      answer.set_receptor_ciudad(counterXmlField(xml, QStringLiteral("CiudadRecep")).toStdString());
    }
    const QRegularExpression detalle(QStringLiteral("<Detalle>(.*?)</Detalle>"),
                                     QRegularExpression::DotMatchesEverythingOption);
    for (auto it = detalle.globalMatch(xml); it.hasNext();) {
      const QString line = it.next().captured(1);
      sii::DteReferenceDetalleItem* item = answer.add_detalle();
      item->set_nombre(counterXmlField(line, QStringLiteral("NmbItem")).toStdString());
      item->set_cantidad(counterXmlField(line, QStringLiteral("QtyItem")).toDouble());
      item->set_precio(counterXmlField(line, QStringLiteral("PrcItem")).toDouble());
      item->set_exento(counterXmlField(line, QStringLiteral("IndExe")) == QStringLiteral("1"));
      item->set_descuento_monto(counterXmlField(line, QStringLiteral("DescuentoMonto")).toLongLong());
    }
    answer.set_total_cents(counterXmlField(xml, QStringLiteral("MntTotal")).toLongLong() * 100);
    return answer;
  }

  // A single credit-note folio, as the server leases them.
  static sii::LeaseFoliosResponse creditNoteLease(int folio) {
    sii::LeaseFoliosResponse lease;
    lease.set_lease_id("lease-61-" + std::to_string(folio));
    lease.set_caf_id("caf-61");
    lease.set_dte_code(61);
    lease.set_lease_start(folio);
    lease.set_lease_end(folio);
    lease.set_caf_b64(taxsign_test::base64(
        taxsign_test::makeCaf({.rut = kShopRut, .tipoDte = 61, .desde = 1, .hasta = 100}).bytes));
    lease.set_environment("production");
    return lease;
  }


  // F10, then the selling screen's menu entry `downs` steps down (disabled entries are
  // passed over), then Enter.
  void posMenu(int downs, const QString& name) {
    key(QStringLiteral("F10"));
    shotChanged(name + QStringLiteral("-menu"));
    for (int i = 0; i < downs; ++i) key(QStringLiteral("Down"));
    shot(name + QStringLiteral("-menu-choice"), 1500);
    key(QStringLiteral("Return"));
  }

  // The keyboard is in the selling screen: F10 opens its menu, Escape closes it.
  void expectKeyboardAtTheCounter(const QString& name) {
    const QImage before = shot(name);
    key(QStringLiteral("F10"));
    const QImage menu = shotChanged(name + QStringLiteral("-f10"), before);
    EXPECT_GT(difference(before, menu), 0.002) << name.toStdString() << ": F10 opened nothing";
    key(QStringLiteral("Escape"));
    shotChanged(name + QStringLiteral("-f10-closed"), menu);
  }

  // A credit note that annuls the document found by scanning `code`: "Anulación", the
  // receptor typed when the document has none, Continuar, Enviar; ends back at the counter
  // with the dialog closed.
  void annulByKeyboard(int menuDowns, qint64 code, bool typeReceptor, const QString& tag) {
    const int uploads = callsTo(kCreateInvoice);
    posMenu(menuDowns, QStringLiteral("nc-") + tag);
    shotChanged(QStringLiteral("nc-%1-search").arg(tag));
    scan(QString::number(code));
    ASSERT_TRUE(waitUntil([&] { return callsTo(kDteByInternalCode) > 0; }, 20000)) << "the scan searched nothing";
    shotChanged(QStringLiteral("nc-%1-found").arg(tag));
    key(QStringLiteral("Return"));  // Continuar
    shotChanged(QStringLiteral("nc-%1-operation").arg(tag));
    key(QStringLiteral("Return"));  // "Anulación", the first card
    shotChanged(QStringLiteral("nc-%1-detail").arg(tag));
    if (typeReceptor) {
      type(QStringLiteral("76.543.212-K"));
      key(QStringLiteral("Tab"));
      type(QStringLiteral("Comercial Los Andes SpA"));
      shot(QStringLiteral("nc-%1-detail-filled").arg(tag), 1500);
    }
    key(QStringLiteral("Return"));
    shotChanged(QStringLiteral("nc-%1-preview").arg(tag));
    key(QStringLiteral("Return"));  // Enviar
    ASSERT_TRUE(waitUntil([&] { return callsTo(kCreateInvoice) > uploads; }, 30000))
        << "the credit note was not issued; calls:\n" << calledPaths();
    shotChanged(QStringLiteral("nc-%1-issued").arg(tag));
    key(QStringLiteral("Return"));  // Cerrar
    shotChanged(QStringLiteral("nc-%1-closed").arg(tag));
  }

  // The credit note `folio` annuls `document` exactly: its total, net, VAT and exempt
  // amount are the document's, and it refers to it.
  void expectAnnuls(int folio, const CounterSignedDocument& document) {
    const CounterSignedDocument note = awaitReported(61, folio);
    ASSERT_FALSE(note.xml.isEmpty());
    for (const char* amount : {"MntTotal", "MntNeto", "IVA", "MntExe"})
      EXPECT_EQ(counterXmlField(note.xml, QString::fromLatin1(amount)),
                counterXmlField(document.xml, QString::fromLatin1(amount)))
          << amount << " of credit note " << folio;
    EXPECT_FALSE(counterXmlField(note.xml, QStringLiteral("MntTotal")).isEmpty());
    EXPECT_EQ(counterXmlField(note.xml, QStringLiteral("TpoDocRef")), counterXmlField(document.xml, QStringLiteral("TipoDTE")));
    EXPECT_EQ(counterXmlField(note.xml, QStringLiteral("FolioRef")), counterXmlField(document.xml, QStringLiteral("Folio")));
    EXPECT_EQ(counterXmlField(note.xml, QStringLiteral("CodRef")), QStringLiteral("1"));
  }
};

TEST_F(CounterEndToEnd, FacturasCancelledIssuedAndAnnulledAcrossARestart) {
  startServer();
  customer::ListCustomersResponse found;
  for (const auto& [id, rut, name] : {std::tuple{"c-near", "176543212-3", "Otro Cliente Ltda."},
                                      std::tuple{"c-andes", "76.543.212-K", "Comercial Los Andes SpA"}}) {
    customer::CustomerItem* c = found.add_customers();
    c->set_id(id);
    c->set_org_id("org-1");
    c->set_client_type("company");
    c->set_rut(rut);
    c->set_name(name);
    c->set_giro("Venta al por mayor de alimentos");
    c->set_street_address("Av. Grecia 1500");
    c->set_commune("Ñuñoa");
    c->set_active(true);
  }
  found.set_total(2);
  sii::LeaseFoliosResponse lease;
  lease.set_lease_id("lease-33-1");
  lease.set_caf_id("caf-33");
  lease.set_dte_code(33);
  lease.set_lease_start(1);
  lease.set_lease_end(100);
  lease.set_caf_b64(taxsign_test::base64(
      taxsign_test::makeCaf({.rut = kShopRut, .tipoDte = 33, .desde = 1, .hasta = 100}).bytes));
  lease.set_environment("production");
  invoice::CreateInvoiceResponse stored;
  stored.set_created(true);
  const QByteArray shop = route(kListCustomers, 0, {}, &found) + route(kCreateInvoice, 0, {}, &stored);
  // The first route of a path wins: these come before the boleta's lease. The server has
  // no factura folios for the manual factura yet: it asks, is refused, and stays pending.
  writeRoutes(shop + route(kLeaseFolios, 8, "No hay folios disponibles.", nullptr) + routes(true));
  startDisplay();
  startProgram();
  resize(1440, 900);
  signInAndEnrol(QStringLiteral("counter-login"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitUntil([&] { return callsTo(kProductsPull) >= 1 && callsTo(kPaymentKinds) >= 1; }, 20000))
      << "the catalogue was not pulled; calls:\n" << calledPaths();
  shot(QStringLiteral("counter-home"));
  key(QStringLiteral("Return"));  // the point of sale
  const QImage emptySale = shotChanged(QStringLiteral("counter-pos"));

  // A manual factura: the customer from the server's list, one line. Nothing sold yet, so
  // "Factura manual" is the menu's first entry that can be chosen.
  posMenu(1, QStringLiteral("manual"));
  shotChanged(QStringLiteral("manual-invoice-1440x900"));
  key(QStringLiteral("Return"));  // the customer field opens the search
  ASSERT_TRUE(waitUntil([&] { return callsTo(kListCustomers) >= 1; }, 20000)) << "the customers were not asked for";
  shotChanged(QStringLiteral("manual-invoice-customers"));
  keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});  // Comercial Los Andes
  shotChanged(QStringLiteral("manual-invoice-customer"));
  // The keyboard waits in the line's name; the quantity stays 1.
  type(QStringLiteral("Despacho a domicilio"));
  keys({QStringLiteral("Tab"), QStringLiteral("Tab")});
  type(QStringLiteral("15000"));
  shot(QStringLiteral("manual-invoice-filled"), 1500);
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("manual-invoice-preview-1440x900"));
  // No factura folios on this terminal: refused, and retried twice.
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return databaseCount("SELECT COUNT(*) FROM manual_invoices_local") == 1; }, 20000))
      << "the refused send left no pending row";
  shotChanged(QStringLiteral("manual-invoice-refused"));
  key(QStringLiteral("Return"));
  shot(QStringLiteral("manual-invoice-retried"));
  key(QStringLiteral("Return"));
  shot(QStringLiteral("manual-invoice-retried-again"));
  EXPECT_EQ(databaseCount("SELECT COUNT(*) FROM manual_invoices_local WHERE status = 'pending'"), 1)
      << "a retry added a document";
  // "Cancelar", before "Reintentar".
  keys({QStringLiteral("shift+Tab"), QStringLiteral("Return")});
  const QImage cancelled = shotChanged(QStringLiteral("manual-invoice-cancelled"));
  EXPECT_TRUE(waitUntil([&] { return databaseCount("SELECT COUNT(*) FROM manual_invoices_local") == 0; }, 20000))
      << "the cancelled factura is still pending";
  EXPECT_LT(difference(emptySale, cancelled), 0.05) << "not back at the counter";

  // The factura sold at the counter leases its folios now.
  writeRoutes(shop + route(kLeaseFolios, 0, {}, &lease) + routes(true));
  // The keyboard is back in the code field: the scanner adds the bread at once.
  scan(QString::fromLatin1(kBreadBarcode));
  const QImage scanned = shotChanged(QStringLiteral("factura-scanned"));
  EXPECT_GT(difference(cancelled, scanned), 0.005) << "the scan after the manual factura went nowhere";
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("factura-checkout"));
  // F8 moves the document on: manual boleta, then factura, which opens the RUT input.
  keys({QStringLiteral("F8"), QStringLiteral("F8")});
  shotChanged(QStringLiteral("factura-chosen"));
  const int customerSearches = callsTo(kListCustomers);
  type(QStringLiteral("76.543.212-k"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kListCustomers) > customerSearches; }, 20000)) << "the server was not asked";
  customer::ListCustomersRequest asked;
  ASSERT_TRUE(asked.ParseFromString(requestsTo(kListCustomers).value(customerSearches).toStdString()));
  EXPECT_EQ(asked.search(), "76543212-K") << "the RUT goes to the server normalised";
  const QImage chosen = shotChanged(QStringLiteral("factura-customer"));
  key(QStringLiteral("F2"));
  type(QStringLiteral("2000"));
  shotChanged(QStringLiteral("factura-cash-tendered"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kCreateSale) >= 1; }, 20000))
      << "the factura was not uploaded; calls:\n" << calledPaths();
  shotChanged(QStringLiteral("factura-completed"), chosen);
  sale::CreateSaleRequest sold;
  ASSERT_TRUE(sold.ParseFromString(requestsTo(kCreateSale).back().toStdString()));
  EXPECT_EQ(sold.customer_id(), "c-andes");
  EXPECT_EQ(sold.total_cents(), 189000);
  EXPECT_EQ(callsTo(kListCustomers), customerSearches + 1) << "the customer is asked for once";
  const CounterSignedDocument factura = awaitReported(33, 1);
  EXPECT_EQ(counterXmlField(factura.xml, QStringLiteral("MntTotal")), QStringLiteral("1890"));
  key(QStringLiteral("Return"));  // "Listo"
  shotChanged(QStringLiteral("factura-ticket"));
  key(QStringLiteral("Escape"));
  shotChanged(QStringLiteral("factura-next-sale"));

  // The program starts again, with factura folios on hand now: the factura the cashier
  // cancelled stays unissued and takes no folio.
  app.terminate();
  ASSERT_TRUE(app.waitForFinished(20000));
  EXPECT_EQ(databaseCount("SELECT COUNT(*) FROM manual_invoices_local"), 1) << "only the sale's factura is stored";
  // The boleta that follows leases its own block: the shop's lease comes first again.
  writeRoutes(shop + routes(true));
  const int homes = callsTo(kOrganization);
  startProgram();
  resize(1440, 900);
  shot(QStringLiteral("restart"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kOrganization) > homes; }, 30000))
      << "the restarted program did not reach the home; calls:\n" << calledPaths();
  const QImage restartedHome = shot(QStringLiteral("restart-home"));
  key(QStringLiteral("Return"));  // the point of sale
  shotChanged(QStringLiteral("restart-pos"), restartedHome);

  // A boleta for the bread, signed with a folio block leased now.
  const int reports = callsTo(kReportFolios);
  scan(QString::fromLatin1(kBreadBarcode));
  shotChanged(QStringLiteral("boleta-scanned"));
  key(QStringLiteral("Return"));
  shotChanged(QStringLiteral("boleta-checkout"));
  key(QStringLiteral("F2"));
  type(QStringLiteral("2000"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kReportFolios) > reports; }, 30000))
      << "the boleta was not reported; calls:\n" << calledPaths();
  const CounterSignedDocument boleta = awaitReported(39, 1);
  EXPECT_EQ(counterXmlField(boleta.xml, QStringLiteral("MntTotal")), QStringLiteral("1890"));
  ASSERT_GT(boleta.internalCode, 0);
  shotChanged(QStringLiteral("boleta-completed"));
  key(QStringLiteral("Return"));  // "Listo"
  shotChanged(QStringLiteral("boleta-ticket"));
  key(QStringLiteral("Escape"));
  shotChanged(QStringLiteral("boleta-next-sale"));

  // The boleta annulled: found by scanning its code; it names no receptor, so the cashier
  // types one. A sale is on record now, so "Nota de crédito" is the third entry.
  sii::GetDteByInternalCodeResponse boletaFound = lookupOf(boleta, false);
  sii::LeaseFoliosResponse firstNote = creditNoteLease(1);
  writeRoutes(shop + route(kDteByInternalCode, 0, {}, &boletaFound) + route(kLeaseFolios, 0, {}, &firstNote) +
              routes(true));
  annulByKeyboard(3, boleta.internalCode, true, QStringLiteral("boleta-1440x900"));
  if (HasFatalFailure()) return;
  expectAnnuls(1, boleta);
  expectKeyboardAtTheCounter(QStringLiteral("after-boleta-note"));

  // The factura annulled in the dark at 1024x700: its receptor comes with it.
  theme(true);
  resize(1024, 700);
  shot(QStringLiteral("pos-dark-1024x700"));
  sii::GetDteByInternalCodeResponse facturaFound = lookupOf(factura, true);
  sii::LeaseFoliosResponse secondNote = creditNoteLease(2);
  const int lookups = callsTo(kDteByInternalCode);
  writeRoutes(shop + route(kDteByInternalCode, 0, {}, &facturaFound) + route(kLeaseFolios, 0, {}, &secondNote) +
              routes(true));
  annulByKeyboard(3, factura.internalCode, false, QStringLiteral("factura-dark-1024x700"));
  if (HasFatalFailure()) return;
  EXPECT_GT(callsTo(kDteByInternalCode), lookups);
  expectAnnuls(2, factura);
  expectKeyboardAtTheCounter(QStringLiteral("after-factura-note"));

  // Nothing issued the cancelled factura: the server saw one factura, folio 1, and two
  // credit notes; the terminal holds those three, none pending.
  int facturas = 0;
  for (const QByteArray& request : requestsTo(kCreateInvoice)) {
    invoice::CreateInvoiceRequest upload;
    ASSERT_TRUE(upload.ParseFromString(request.toStdString()));
    EXPECT_FALSE(QString::fromStdString(upload.dte_xml()).contains(QStringLiteral("Despacho a domicilio")))
        << "the cancelled factura was issued as " << upload.dte_code() << "/" << upload.folio();
    if (upload.dte_code() == 33) {
      ++facturas;
      EXPECT_EQ(upload.folio(), 1);
    }
  }
  EXPECT_GE(facturas, 1);
  EXPECT_EQ(databaseCount("SELECT COUNT(*) FROM manual_invoices_local WHERE status = 'pending'"), 0);
  EXPECT_EQ(databaseCount("SELECT COUNT(*) FROM manual_invoices_local WHERE dte_code = 33"), 1);
  EXPECT_EQ(databaseCount("SELECT COUNT(*) FROM manual_invoices_local WHERE dte_code = 61"), 2);
}

}  // namespace
}  // namespace morvia::test
