// Credit notes against documents signed here by the real signer: the referenced document
// is read back as the server's lookup gives it (its lines and total, not how its prices
// were stated), the credit note is built by the modal's own rules and signed, and its
// signed totals are compared with the referenced document's.
#include "dte_fixture.h"

#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/dte/data/services/factura_emission_service_impl.h"
#include "core/utils/money.h"
#include "features/dte/domain/credit_note_draft.h"
#include "features/dte/data/services/held_credit_notes.h"
#include "proto/invoice.pb.h"
#include "proto/sii.pb.h"
#include "taxsign_checks.h"

#include <QtCore/QRegularExpression>

namespace morvia::test {
namespace {

QString xmlTag(const QString& xml, const QString& name) {
  const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
  const auto m = re.match(xml);
  return m.hasMatch() ? m.captured(1) : QString();
}

qint64 xmlAmount(const QString& xml, const QString& name) { return xmlTag(xml, name).toLongLong(); }

// What the server's lookup by internal code answers for a signed document: its lines as
// the document lists them and its MntTotal in hundredths; nothing says whether the
// prices were gross.
DteLookupResult lookupOf(const QString& xml) {
  DteLookupResult r;
  r.dteCode = xmlAmount(xml, QStringLiteral("TipoDTE"));
  r.folio = xmlAmount(xml, QStringLiteral("Folio"));
  r.issuedAt = xmlTag(xml, QStringLiteral("FchEmis")) + QStringLiteral("T12:00:00");
  r.receptorRazonSocial = xmlTag(xml, QStringLiteral("RznSocRecep"));
  r.totalCents = xmlAmount(xml, QStringLiteral("MntTotal")) * 100;
  const QRegularExpression detalle(QStringLiteral("<Detalle>(.*?)</Detalle>"),
                                   QRegularExpression::DotMatchesEverythingOption);
  for (auto it = detalle.globalMatch(xml); it.hasNext();) {
    const QString line = it.next().captured(1);
    DteReferenceDetalleDto d;
    d.nombre = xmlTag(line, QStringLiteral("NmbItem"));
    const QString qty = xmlTag(line, QStringLiteral("QtyItem"));
    d.cantidad = qty.isEmpty() ? 1 : qty.toDouble();
    d.precio = xmlTag(line, QStringLiteral("PrcItem")).toDouble();
    d.descuentoPct = xmlTag(line, QStringLiteral("DescuentoPct")).toDouble();
    d.descuentoMonto = d.descuentoPct > 0 ? 0 : xmlAmount(line, QStringLiteral("DescuentoMonto"));
    d.exento = line.contains(QStringLiteral("<IndExe>1</IndExe>"));
    r.detalle << d;
  }
  return r;
}

FacturaDetalle invoiceLine(const QString& name, qint64 quantity, qint64 price, bool exempt = false) {
  FacturaDetalle d;
  d.nombre = name;
  d.cantidad = DteNumber::ofInteger(quantity);
  d.precio = DteNumber::ofInteger(price);
  d.exento = exempt;
  return d;
}

class CreditNoteAmountsTest : public DteFixture {
 protected:
  void SetUp() override {
    DteFixture::SetUp();
    signIn();
    enrol();
    configureEmitter();
    server.reply("/invoice.InvoiceService/CreateInvoice", invoice::CreateInvoiceResponse());
    // Each credit note leases the next folio of the server's range.
    auto next = std::make_shared<int>(0);
    const std::string caf = cafB64(61, 1, 100).toStdString();
    server.onUnary<sii::LeaseFoliosRequest, sii::LeaseFoliosResponse>(
        "/sii.SiiService/LeaseFolios", [next, caf](const sii::LeaseFoliosRequest& r, const ReceivedCall&) {
          sii::LeaseFoliosResponse a;
          const int folio = ++*next;
          a.set_lease_id("nc-" + std::to_string(folio));
          a.set_dte_code(r.dte_code());
          a.set_lease_start(folio);
          a.set_lease_end(folio);
          a.set_caf_b64(caf);
          return a;
        });
    addLease(QStringLiteral("f33"), 33, 1, 100);
    addLease(QStringLiteral("f34"), 34, 1, 100);
    addLease(QStringLiteral("b39"), 39, 1, 100);
  }
  std::shared_ptr<FacturaEmissionServiceImpl> facturas() {
    if (!facturas_) facturas_ = std::make_shared<FacturaEmissionServiceImpl>(context());
    return facturas_;
  }
  QString signedFactura(int tipo, const QList<FacturaDetalle>& lines, std::optional<QString> sale = {}) {
    FacturaDraft d;
    d.tipoDte = tipo;
    d.rut = QStringLiteral("77654321-7");
    d.razonSocial = QStringLiteral("Comercial Andes");
    d.giro = QStringLiteral("Comercio");
    d.detalle = lines;
    const auto out = settle(facturas()->emit(d, sale, false));
    EXPECT_TRUE(out.value && out.value->success) << (out.value ? out.value->message.toStdString() : "failed");
    return out.value && out.value->dteXml ? *out.value->dteXml : QString();
  }
  QString signedBoleta(const QString& saleId) {
    addSale(saleId, 2);
    auto boletas = std::make_shared<BoletaEmissionServiceImpl>(context());
    const auto out = settle(boletas->emitForSale(saleId));
    EXPECT_TRUE(out.value && out.value->issued);
    return queryOne(QStringLiteral("SELECT dte_xml FROM sii_dte_local WHERE sale_local_id = '%1'").arg(saleId));
  }
  // What the credit notes held here already took from the found document, read as the
  // credit-note dialog reads it.
  PriorCredits priorOf(const DteLookupResult& found) {
    const auto held = settle(readHeldCreditNotes(database()));
    EXPECT_FALSE(held.failure) << (held.failure ? held.failure->detail().toStdString() : "");
    return priorCreditsOf(found, held.value.value_or(QList<HeldCreditNote>()));
  }
  // The dialog's outcome for the found document, after the credit notes held here.
  CreditNoteOutcome creditNoteFor(const DteLookupResult& found, NcOperationType operation, const QStringList& returns) {
    CreditNoteChoices choices;
    choices.found = found;
    choices.operation = operation;
    choices.rut = QStringLiteral("77654321-7");
    choices.razonSocial = QStringLiteral("Comercial Andes");
    choices.returnQuantities = returns;
    choices.prior = priorOf(found);
    return buildCreditNoteDraft(choices);
  }
  // The credit note's signed XML for the found document.
  QString signedCreditNote(const DteLookupResult& found, NcOperationType operation, const QStringList& returns = {}) {
    const CreditNoteOutcome outcome = creditNoteFor(found, operation, returns);
    EXPECT_TRUE(outcome.draft) << outcome.detailError.value_or(QString()).toStdString();
    if (!outcome.draft) return {};
    const auto out = settle(facturas()->emit(*outcome.draft, std::nullopt, true));
    EXPECT_TRUE(out.value && out.value->success) << (out.value ? out.value->message.toStdString() : "failed");
    return out.value && out.value->dteXml ? *out.value->dteXml : QString();
  }
  std::shared_ptr<FacturaEmissionServiceImpl> facturas_;
};

TEST_F(CreditNoteAmountsTest, EachCreditNoteTotalsWhatItsDocumentDid) {
  struct Case {
    const char* name;
    std::function<QString()> referenced;
    NcOperationType operation;
    QStringList returns;
    qint64 expectedTotal;  // 0: the referenced document's own total
    bool gross;
  };
  const QList<Case> cases{
      {"boleta, annulled", [&] { return signedBoleta(QStringLiteral("sale-b")); }, NcOperationType::anulacion, {}, 0,
       true},
      {"factura with MntBruto, annulled",
       [&] { return signedFactura(33, {invoiceLine(QStringLiteral("Café"), 1, 250)}, QStringLiteral("sale-f")); },
       NcOperationType::anulacion, {}, 0, true},
      {"factura with net prices, annulled",
       [&] {
         return signedFactura(33, {invoiceLine(QStringLiteral("Asesoría"), 2, 7500),
                                   invoiceLine(QStringLiteral("Traslado"), 1, 333)});
       },
       NcOperationType::anulacion, {}, 0, false},
      {"factura with an exempt line, annulled",
       [&] {
         return signedFactura(33, {invoiceLine(QStringLiteral("Curso"), 1, 10000),
                                   invoiceLine(QStringLiteral("Libro"), 2, 4500, true)});
       },
       NcOperationType::anulacion, {}, 0, false},
      {"exempt factura, annulled",
       [&] { return signedFactura(34, {invoiceLine(QStringLiteral("Arriendo"), 1, 350000)}); },
       NcOperationType::anulacion, {}, 0, false},
      // 1 of 3 gross 1190: exactly 1190 back.
      {"factura with MntBruto, one of three returned",
       [&] { return signedFactura(33, {invoiceLine(QStringLiteral("Queso"), 3, 1190)}, QStringLiteral("sale-r")); },
       NcOperationType::devolucion, {QStringLiteral("1")}, 1190, true},
      // 1 of 3 net 1000: 1000 and its 190 of IVA.
      {"factura with net prices, one of three returned",
       [&] { return signedFactura(33, {invoiceLine(QStringLiteral("Queso"), 3, 1000)}); }, NcOperationType::devolucion,
       {QStringLiteral("1")}, 1190, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString referenced = c.referenced();
    ASSERT_FALSE(referenced.isEmpty());
    const DteLookupResult found = lookupOf(referenced);
    EXPECT_EQ(foundPricesIncludeIva(found), c.gross);
    const QString note = signedCreditNote(found, c.operation, c.returns);
    ASSERT_FALSE(note.isEmpty());
    const qint64 expected = c.expectedTotal ? c.expectedTotal : found.totalCents / 100;
    EXPECT_EQ(xmlAmount(note, QStringLiteral("MntTotal")), expected) << note.toStdString();
    EXPECT_EQ(note.contains(QStringLiteral("<MntBruto>1</MntBruto>")), c.gross);
    if (c.operation == NcOperationType::anulacion) {
      // The same split as the document: net, exempt and IVA each equal.
      for (const char* figure : {"MntNeto", "MntExe", "IVA"})
        EXPECT_EQ(xmlAmount(note, QString::fromLatin1(figure)), xmlAmount(referenced, QString::fromLatin1(figure)))
            << figure;
    }
  }
}

TEST_F(CreditNoteAmountsTest, AnAnnulmentIsSignedVerifiablyWithTheBoletasTotal) {
  const QString boleta = signedBoleta(QStringLiteral("sale-x"));
  const DteLookupResult found = lookupOf(boleta);
  ASSERT_GT(found.totalCents, 0);
  const QString note = signedCreditNote(found, NcOperationType::anulacion);
  ASSERT_FALSE(note.isEmpty());
  EXPECT_EQ(xmlAmount(note, QStringLiteral("TipoDTE")), 61);
  EXPECT_EQ(xmlAmount(note, QStringLiteral("MntTotal")), xmlAmount(boleta, QStringLiteral("MntTotal")));
  EXPECT_EQ(xmlAmount(note, QStringLiteral("MntNeto")) + xmlAmount(note, QStringLiteral("IVA")),
            xmlAmount(note, QStringLiteral("MntTotal")));
  // The stored copy is the signed document: its signature holds over these totals.
  const QString stored = queryOne(QStringLiteral("SELECT dte_xml FROM manual_invoices_local WHERE dte_code = 61"));
  EXPECT_EQ(stored, note);
  const auto verified = taxsign_test::xmlsecVerify(note.toLatin1().toStdString());
  EXPECT_TRUE(verified.ok) << verified.output;
}

TEST_F(CreditNoteAmountsTest, ADocumentIsCreditedOnceAndReturnsStopAtWhatIsLeft) {
  // The same boleta annulled twice: one credit note, the second refused with its reason.
  const DteLookupResult boleta = lookupOf(signedBoleta(QStringLiteral("sale-twice")));
  ASSERT_FALSE(signedCreditNote(boleta, NcOperationType::anulacion).isEmpty());
  const CreditNoteOutcome again = creditNoteFor(boleta, NcOperationType::anulacion, {});
  EXPECT_FALSE(again.draft);
  EXPECT_EQ(again.detailError, QStringLiteral("Este documento ya fue anulado con una nota de crédito."));
  EXPECT_FALSE(creditNoteFor(boleta, NcOperationType::devolucion, {QStringLiteral("1")}).draft);
  EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM manual_invoices_local WHERE dte_code = 61")), 1);
  // A text correction moves no money and stays possible.
  CreditNoteChoices correction;
  correction.found = boleta;
  correction.operation = NcOperationType::correccion;
  correction.correctedText = QStringLiteral("Giro correcto");
  correction.prior = priorOf(boleta);
  EXPECT_TRUE(buildCreditNoteDraft(correction).draft);

  // A server that says the document is annulled is believed, with nothing held here.
  DteLookupResult annulledThere = boleta;
  annulledThere.folio += 100;
  annulledThere.status = QStringLiteral("annulled");
  EXPECT_EQ(creditNoteFor(annulledThere, NcOperationType::anulacion, {}).detailError,
            QStringLiteral("Este documento ya fue anulado con una nota de crédito."));

  // Returns of a line of 3 x 1000 net with 100 off: 2, then at most the 1 left; the
  // discount shares add up to the line's, and the notes to the factura's total.
  FacturaDetalle cheese = invoiceLine(QStringLiteral("Queso"), 3, 1000);
  cheese.descuentoMonto = 100;
  const QString factura = signedFactura(33, {cheese, invoiceLine(QStringLiteral("Pan"), 2, 500)});
  const DteLookupResult found = lookupOf(factura);
  const QString first = signedCreditNote(found, NcOperationType::devolucion, {QStringLiteral("2")});
  ASSERT_FALSE(first.isEmpty());
  const PriorCredits afterFirst = priorOf(found);
  EXPECT_EQ(afterFirst.returned, (QList<double>{2, 0}));
  EXPECT_EQ(quantityLeft(found, afterFirst, 0), 1);
  EXPECT_EQ(returnQuantityError(QStringLiteral("2"), quantityLeft(found, afterFirst, 0)), QStringLiteral("Máx. 1"));
  const CreditNoteOutcome tooMuch = creditNoteFor(found, NcOperationType::devolucion, {QStringLiteral("2")});
  EXPECT_FALSE(tooMuch.draft);
  EXPECT_EQ(tooMuch.detailError, QStringLiteral("Se devuelve más de lo que queda de Queso."));
  // An annulment after a return would credit the whole document a second time.
  EXPECT_EQ(creditNoteFor(found, NcOperationType::anulacion, {}).detailError,
            QStringLiteral("Este documento ya tiene devoluciones por $") +
                formatThousands(xmlAmount(first, QStringLiteral("MntTotal"))) +
                QStringLiteral(": usa Devolución para lo que queda."));
  const QString second = signedCreditNote(found, NcOperationType::devolucion, {QStringLiteral("1"), QStringLiteral("2")});
  ASSERT_FALSE(second.isEmpty());
  EXPECT_EQ(xmlAmount(first, QStringLiteral("DescuentoMonto")) + xmlAmount(second, QStringLiteral("DescuentoMonto")),
            100);
  EXPECT_EQ(xmlAmount(first, QStringLiteral("MntTotal")) + xmlAmount(second, QStringLiteral("MntTotal")),
            xmlAmount(factura, QStringLiteral("MntTotal")));
  EXPECT_EQ(creditNoteFor(found, NcOperationType::devolucion, {QStringLiteral("1")}).detailError,
            QStringLiteral("Este documento ya fue devuelto por completo."));
}

TEST_F(CreditNoteAmountsTest, AnExemptBoletaIsCreditedAsExempt) {
  // An exempt boleta (41) as the server's lookup gives it: its lines need not say they
  // are exempt; the credit note states them so, with no IVA.
  DteLookupResult boleta;
  boleta.dteCode = 41;
  boleta.folio = 12;
  boleta.issuedAt = QStringLiteral("2026-12-01T10:00:00");
  boleta.detalle = {{QStringLiteral("Libro"), 2, 7990, 0, 0, QString(), false, QStringLiteral("p-libro")},
                    {QStringLiteral("Revista"), 1, 3500, 0, 0, QString(), false, QStringLiteral("p-revista")}};
  boleta.totalCents = (2 * 7990 + 3500) * 100;
  const QString returned = signedCreditNote(boleta, NcOperationType::devolucion, {QStringLiteral("1")});
  ASSERT_FALSE(returned.isEmpty());
  EXPECT_EQ(xmlAmount(returned, QStringLiteral("MntExe")), 7990);
  EXPECT_EQ(xmlAmount(returned, QStringLiteral("MntTotal")), 7990);
  EXPECT_FALSE(returned.contains(QStringLiteral("<IVA>")));
  EXPECT_FALSE(returned.contains(QStringLiteral("<MntNeto>")));
  EXPECT_TRUE(returned.contains(QStringLiteral("<TpoDocRef>41</TpoDocRef>")));
  // The rest of it: what is left, exempt, and then nothing more.
  const QString rest = signedCreditNote(boleta, NcOperationType::devolucion, {QStringLiteral("1"), QStringLiteral("1")});
  ASSERT_FALSE(rest.isEmpty());
  EXPECT_EQ(xmlAmount(rest, QStringLiteral("MntExe")), 7990 + 3500);
  EXPECT_EQ(xmlAmount(returned, QStringLiteral("MntTotal")) + xmlAmount(rest, QStringLiteral("MntTotal")),
            boleta.totalCents / 100);
  EXPECT_FALSE(creditNoteFor(boleta, NcOperationType::anulacion, {}).draft);
}

}  // namespace
}  // namespace morvia::test
