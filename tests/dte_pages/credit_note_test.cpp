// The credit note: conversions of the found lines, the draft of each operation, and the
// three steps of the modal with a lookup the test answers.
#include "core/widgets/button_keys.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/form_row.h"
#include "dte_pages_fixture.h"
#include "features/dte/domain/credit_note_draft.h"
#include "features/dte/presentation/widgets/credit_note_modal.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"
#include "platform/ready_future.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace morvia::test {
namespace {

// Checks how a document found by its code becomes a credit note, first in the plain conversion
// functions and then through the dialog. Both halves start from the same made-up document. The
// dialog tests replace the lookup with pending calls: a test enters a code, resolves or fails the
// lookup itself, and walks from the search to the choice of operation and then the details. The
// dialog's future ends with a draft, or with nothing when the dialog is closed. Its first step can
// be left only after a lookup has found a document.
DteReferenceDetalleDto foundLine(const char* name, double qty, double price, qint64 discount = 0, bool exento = false,
                                 const char* productId = "") {
  DteReferenceDetalleDto d;
  d.nombre = QString::fromUtf8(name);
  d.cantidad = qty;
  d.precio = price;
  d.descuentoMonto = discount;
  d.exento = exento;
  d.productId = QString::fromLatin1(productId);
  return d;
}

DteLookupResult foundDocument(const char* rut = "76.543.210-3") {
  DteLookupResult r;
  r.dteCode = 33;
  r.folio = 812;
  // Ten minutes to midnight, so that a conversion between time zones would move the date off 4
  // March and be noticed.
  r.issuedAt = QStringLiteral("2026-03-04T23:50:00");
  r.receptorRut = QString::fromLatin1(rut);
  r.receptorRazonSocial = QStringLiteral("Ferretería Los Aromos");
  r.receptorCiudad = QStringLiteral("Santiago");
  r.detalle = {foundLine("Taladro", 4, 25000, 1000, false, "p1"), foundLine("Garantía", 1, 5000, 0, true, "p2")};
  // In hundredths of a peso: 4 × 25000 − 1000 = 99000, plus 5000 for the exempt line, is 104000,
  // times 100.
  r.totalCents = 10400000;
  return r;
}

TEST(CreditNoteDraft, LineConversionsAndChecks) {
  // The discount follows the returned share of the line: 1 of 4 units takes 1000 × 1/4 = 250.
  const FacturaDetalle partial = toFacturaDetalle(foundLine("Taladro", 4, 25000, 1000), 1.0);
  EXPECT_EQ(partial.cantidad.value(), 1.0);
  EXPECT_EQ(partial.descuentoMonto, 250);
  // 1000 × 1/3 is 333.33, which becomes whole pesos.
  EXPECT_EQ(toFacturaDetalle(foundLine("a", 3, 10, 1000), 1.0).descuentoMonto, 333);
  // An original quantity of 0 gives no share to divide by, so the discount is kept whole.
  EXPECT_EQ(toFacturaDetalle(foundLine("a", 0, 10, 700), 2.0).descuentoMonto, 700);
  // A discount of 0 and an empty unit become absent values, not a zero or an empty text in the
  // line.
  EXPECT_FALSE(toFacturaDetalle(foundLine("a", 1, 10, 0)).descuentoMonto);
  EXPECT_FALSE(toFacturaDetalle(foundLine("a", 1, 10)).unidadMedida);

  EXPECT_EQ(returnQuantityError(QStringLiteral("3"), 2), QStringLiteral("Máx. 2"));
  // The quantity is read with a decimal comma; 2,5 is over the limit of 2. A decimal point is
  // accepted as well, as the 1.5 below shows.
  EXPECT_EQ(returnQuantityError(QStringLiteral("2,5"), 2), QStringLiteral("Máx. 2"));
  EXPECT_EQ(returnQuantityError(QStringLiteral("2"), 1.5), QStringLiteral("Máx. 1,5"));
  // What is left after returns summed in doubles is written as the screens write a
  // quantity: three decimals at most, no trailing zeros.
  EXPECT_EQ(returnQuantityError(QStringLiteral("3"), 2.0000001), QStringLiteral("Máx. 2"));
  EXPECT_EQ(returnQuantityError(QStringLiteral("3"), 1.2500004), QStringLiteral("Máx. 1,25"));
  EXPECT_EQ(returnQuantityError(QStringLiteral("1,5"), 2), std::nullopt);
  EXPECT_EQ(returnQuantityError(QStringLiteral("-1"), 2), QStringLiteral("Inválido"));
  EXPECT_EQ(returnQuantityError(QStringLiteral("dos"), 2), QStringLiteral("Inválido"));
  // An empty field is no error: that line is simply not being returned.
  EXPECT_EQ(returnQuantityError(QString(), 2), std::nullopt);
  EXPECT_EQ(returnQuantityError(QStringLiteral("1.5"), 2), std::nullopt);

  EXPECT_EQ(referenceDateOf(QStringLiteral("2026-03-04T23:50:00")), QStringLiteral("2026-03-04"));
  // The day is taken as written and the offset is not applied: in UTC this moment is already 02:50
  // on 5 March.
  EXPECT_EQ(referenceDateOf(QStringLiteral("2026-03-04T23:50:00-03:00")), QStringLiteral("2026-03-04"));
  EXPECT_EQ(referenceDateOf(QStringLiteral("ayer")), std::nullopt);
  // Exactly 16 characters, all digits: 15 digits are too few, and 14 digits with two letters have
  // the length but not the form.
  EXPECT_TRUE(isInternalCode(QStringLiteral("1234567890123456")));
  EXPECT_FALSE(isInternalCode(QStringLiteral("123456789012345")));
  EXPECT_FALSE(isInternalCode(QStringLiteral("12345678901234ab")));
}

TEST(CreditNoteDraft, EachOperation) {
  // One set of choices serves the three operations in turn, so what an earlier one filled in is
  // still there for the next.
  CreditNoteChoices c;
  c.found = foundDocument();
  c.rut = QStringLiteral("76.543.210-3");
  // Typed with stray spaces, which the draft must drop from the name and the city.
  c.razonSocial = QStringLiteral("  Ferretería Los Aromos ");
  c.ciudad = QStringLiteral(" Santiago ");
  c.orgId = QStringLiteral("org-1");

  c.operation = NcOperationType::anulacion;
  auto anul = buildCreditNoteDraft(c);
  ASSERT_TRUE(anul.draft);
  EXPECT_EQ(anul.draft->tipoDte, 61);
  // An annulment takes over every line with its full quantity and discount, without reading any
  // return quantities.
  EXPECT_EQ(anul.draft->detalle.size(), 2);
  EXPECT_EQ(anul.draft->detalle[0].cantidad.value(), 4.0);
  EXPECT_EQ(anul.draft->detalle[0].descuentoMonto, 1000);
  // The product ids run parallel to the lines: the id at an index belongs to the line at that
  // index.
  EXPECT_EQ(anul.draft->detalleProductIds, (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
  ASSERT_EQ(anul.draft->referencias.size(), 1);
  const FacturaReferencia& ref = anul.draft->referencias[0];
  EXPECT_EQ(ref.tpoDocRef, QStringLiteral("33"));
  EXPECT_EQ(ref.folioRef, 812);
  // The reference code follows the operation: 1 for the annulment, 2 for the correction and 3 for
  // the return. Only the annulment marks the reference as global.
  EXPECT_EQ(ref.codRef, 1);
  EXPECT_TRUE(ref.indGlobal);
  EXPECT_EQ(ref.razonRef, QStringLiteral("Anula Documento de Referencia"));
  EXPECT_EQ(ref.fchRef, QStringLiteral("2026-03-04"));
  EXPECT_EQ(anul.draft->razonSocial, QStringLiteral("Ferretería Los Aromos"));
  EXPECT_EQ(anul.draft->ciudad, QStringLiteral("Santiago"));
  EXPECT_EQ(anul.draft->customer.orgId, QStringLiteral("org-1"));
  EXPECT_EQ(anul.draft->customer.clientType, QStringLiteral("person"));
  EXPECT_EQ(anul.draft->customer.rut, anul.draft->rut);

  c.operation = NcOperationType::devolucion;
  // One typed text per found line. The "0" leaves the second line out, and its product id must go
  // with it or the two lists would no longer match.
  c.returnQuantities = {QStringLiteral("1"), QStringLiteral("0")};
  auto dev = buildCreditNoteDraft(c);
  ASSERT_TRUE(dev.draft);
  ASSERT_EQ(dev.draft->detalle.size(), 1);
  EXPECT_EQ(dev.draft->detalle[0].descuentoMonto, 250);
  EXPECT_EQ(dev.draft->detalleProductIds, QStringList{QStringLiteral("p1")});
  EXPECT_EQ(dev.draft->referencias[0].codRef, 3);
  EXPECT_FALSE(dev.draft->referencias[0].indGlobal);
  // Empty and "0" both mean nothing returned, so no line is left and an error comes instead of a
  // draft.
  c.returnQuantities = {QString(), QStringLiteral("0")};
  EXPECT_EQ(buildCreditNoteDraft(c).detailError, QStringLiteral("Ingresa al menos una cantidad a devolver."));

  // The quantities left over from the return, which had just given an error, must not stop a
  // correction.
  c.operation = NcOperationType::correccion;
  c.correctedText = QStringLiteral(" Razón social correcta: Los Aromos SpA ");
  // An unreadable issue date does not prevent the draft; the reference goes without a date.
  c.found.issuedAt = QStringLiteral("no es fecha");
  auto cor = buildCreditNoteDraft(c);
  ASSERT_TRUE(cor.draft);
  ASSERT_EQ(cor.draft->detalle.size(), 1);
  // A correction has a single line at price 0 whose name is the trimmed text, and the same text is
  // the reason in the reference.
  EXPECT_EQ(cor.draft->detalle[0].nombre, QStringLiteral("Razón social correcta: Los Aromos SpA"));
  EXPECT_EQ(cor.draft->detalle[0].precio.value(), 0.0);
  EXPECT_EQ(cor.draft->referencias[0].razonRef, cor.draft->detalle[0].nombre);
  EXPECT_EQ(cor.draft->referencias[0].codRef, 2);
  EXPECT_FALSE(cor.draft->referencias[0].fchRef);
  // One empty id, not an empty list, so that the ids still match the single line.
  EXPECT_EQ(cor.draft->detalleProductIds, QStringList{QString()});
}

class CreditNoteModalTest : public DtePagesFixture {
 protected:
  void SetUp() override {
    DtePagesFixture::SetUp();
    // The lookup returns a future that stays open until the test resolves or fails it, and records
    // the code as text for the checks on args.
    auto* calls = &lookups;
    scope.overrideValue(dteLookupProvider, std::make_shared<DteLookup>(DteLookup{[calls](qint64 code) {
                          return calls->add({QString::number(code)});
                        }}));
  }
  // Gives null when no overlay appears in time, so callers assert on it before use. The last
  // overlay is the newest one.
  CreditNoteModal* open() {
    window = host(new QWidget, 1024, 700);
    result = showCreditNoteModal(window, scope, QStringLiteral("org-1"));
    return waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); })
               ? ModalOverlay::openOverlays().last()->findChild<CreditNoteModal*>()
               : nullptr;
  }
  // Opens the dialog on a factura of which 1,5 of its first line was returned already:
  // scanned, found, and the dialog on its first step.
  CreditNoteModal* openOnAPartlyReturnedFactura() {
    const DteLookupResult factura = foundDocument();
    FacturaReferencia reference;
    // Type, folio and code 3 make the earlier note a return that refers to this very factura.
    reference.tpoDocRef = QStringLiteral("33");
    reference.folioRef = factura.folio;
    reference.codRef = 3;
    FacturaDetalle returned = toFacturaDetalle(factura, 0, 1.5);
    auto calls = &lookups;
    // Replaces the override made in SetUp before the dialog opens. The second function, absent
    // there, answers at once with the one credit note already held for the document.
    scope.overrideValue(dteLookupProvider,
                        std::make_shared<DteLookup>(DteLookup{
                            [calls](qint64 code) { return calls->add({QString::number(code)}); },
                            [returned, reference] {
                              return readyFuture(
                                  QList<HeldCreditNote>{{{returned}, {QStringLiteral("p1")}, {reference}, true}});
                            }}));
    auto* modal = open();
    if (!modal) return nullptr;
    QTest::keyClicks(modal->codeField(), QStringLiteral("4000000000000040"));
    QTest::keyClick(modal->codeField(), Qt::Key_Return);
    // Without exactly one recorded search there would be no call to resolve; null stops the test
    // at its own assertion.
    if (lookups.count() != 1) return nullptr;
    lookups.last().resolve(factura);
    return waitUntil([&] { return modal->found().has_value(); }) ? modal : nullptr;
  }
  // One entry for each lookup the dialog has started, in order; a count that does not grow proves
  // that a code was refused before asking.
  PendingCalls<std::optional<DteLookupResult>> lookups;
  QWidget* window = nullptr;
  // Finishes with the draft once the last step is accepted, or with an empty value when the dialog
  // is closed.
  QFuture<std::optional<FacturaDraft>> result;
};

TEST_F(CreditNoteModalTest, ABoletaWithoutCustomerNeedsARutAndReturnsAreChecked) {
  auto* modal = open();
  ASSERT_TRUE(modal);
  // One digit short, so the dialog complains and starts no lookup. The field keeps the text, and
  // the "6" typed below completes the 16 digits.
  QTest::keyClicks(modal->codeField(), QStringLiteral("123456789012345"));
  QTest::keyClick(modal->codeField(), Qt::Key_Return);
  EXPECT_EQ(modal->searchError()->text(), QStringLiteral("Ingresa el código de 16 dígitos."));
  EXPECT_EQ(lookups.count(), 0);
  QTest::keyClicks(modal->codeField(), QStringLiteral("6"));
  QTest::keyClick(modal->codeField(), Qt::Key_Return);
  ASSERT_EQ(lookups.count(), 1);
  EXPECT_EQ(lookups.last().args, QStringList{QStringLiteral("1234567890123456")});
  // While the lookup is open the dialog cannot go on.
  EXPECT_FALSE(modal->rightButton()->isEnabled());
  // An empty RUT is how a boleta without a customer comes back, so the receptor's RUT has to be
  // typed later.
  DteLookupResult boleta = foundDocument("");
  boleta.dteCode = 39;
  lookups.last().resolve(boleta);
  ASSERT_TRUE(waitUntil([&] { return modal->found().has_value(); }));
  // A found document locks the code and its search, so the code shown stays that of the document
  // in use.
  EXPECT_FALSE(modal->codeField()->isEnabled());
  EXPECT_FALSE(modal->searchButton()->isEnabled());
  EXPECT_TRUE(modal->rightButton()->isEnabled());

  modal->rightButton()->click();
  EXPECT_EQ(modal->step(), 1);
  // No operation is chosen yet, and there is no default to go on with.
  EXPECT_FALSE(modal->rightButton()->isEnabled());
  modal->operationCard(NcOperationType::devolucion)->click();
  modal->rightButton()->click();
  EXPECT_EQ(modal->step(), 2);
  ASSERT_EQ(modal->returnFields().size(), 2);
  // More than the 4 sold, with the RUT still empty: one press must show both errors, not stop at
  // the first.
  QTest::keyClicks(modal->returnFields()[0], QStringLiteral("5"));
  modal->rightButton()->click();
  EXPECT_EQ(modal->field(QStringLiteral("RUT *"))->errorText(), QStringLiteral("El RUT es obligatorio"));
  EXPECT_EQ(modal->returnRows()[0]->errorText(),
            QStringLiteral("Máx. 4"));
  EXPECT_FALSE(result.isFinished());

  modal->returnFields()[0]->clear();
  // A RUT whose check digit does not fit is refused before anything is issued.
  QTest::keyClicks(modal->field(QStringLiteral("RUT *"))->lineEdit(), QStringLiteral("12.345.678-0"));
  modal->rightButton()->click();
  EXPECT_EQ(modal->field(QStringLiteral("RUT *"))->errorText(),
            QStringLiteral("El RUT no es válido: revisa el dígito verificador."));
  EXPECT_FALSE(result.isFinished());
  modal->field(QStringLiteral("RUT *"))->lineEdit()->clear();
  // The digit that fits: 1 to 8 weighted 3, 2, 7, 6, 5, 4, 3, 2 add up to 138, which leaves 6 when
  // divided by 11, and 11 − 6 = 5.
  QTest::keyClicks(modal->field(QStringLiteral("RUT *"))->lineEdit(), QStringLiteral("12.345.678-5"));
  modal->rightButton()->click();
  // The RUT now passes, and what still holds the dialog open is that both quantities are empty.
  EXPECT_EQ(modal->detailError()->text(), QStringLiteral("Ingresa al menos una cantidad a devolver."));

  // Back to the operations and forth again keeps what was typed.
  QTest::keyClicks(modal->returnFields()[0], QStringLiteral("1"));
  modal->leftButton()->click();
  modal->rightButton()->click();
  EXPECT_EQ(modal->returnFields()[0]->text(), QStringLiteral("1"));
  modal->rightButton()->click();
  ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
  ASSERT_TRUE(result.result());
  // The draft carries the RUT without its dots, though it was typed with them.
  EXPECT_EQ(result.result()->rut, QStringLiteral("12345678-5"));
  EXPECT_EQ(result.result()->detalle.size(), 1);
  EXPECT_EQ(result.result()->referencias[0].tpoDocRef, QStringLiteral("39"));
}

// Driven as at the counter: the boleta's barcode scanned into the code field (its digits
// and an Enter), then Enter through every step; Enter never closes it.
TEST_F(CreditNoteModalTest, AScanSearchesAndEnterWalksTheStepsWithoutClosing) {
  ButtonKeys::install();  // as the program runs: Enter presses a focused button
  auto* modal = open();
  ASSERT_TRUE(modal);
  EXPECT_EQ(modal->focusWidget(), modal->codeField()) << "the keyboard opens in the code field";
  // Enter on the close button or on "Cancelar" cancels nothing.
  QTest::keyClick(modal->findChild<QPushButton*>(QStringLiteral("CreditNoteClose")), Qt::Key_Return);
  QTest::keyClick(modal->leftButton(), Qt::Key_Return);
  flushEvents();
  EXPECT_FALSE(result.isFinished());
  // Enter on those buttons ran the search of the first step instead, and with no code typed it
  // gives this complaint.
  EXPECT_EQ(modal->searchError()->text(), QStringLiteral("Ingresa el código de 16 dígitos."));

  QTest::keyClicks(modal->codeField(), QStringLiteral("4000000000000039"));
  QTest::keyClick(modal->codeField(), Qt::Key_Return);
  ASSERT_EQ(lookups.count(), 1);
  EXPECT_EQ(lookups.last().args, QStringList{QStringLiteral("4000000000000039")});
  lookups.last().resolve(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return !modal->searchError()->text().isEmpty(); }));
  // Not found: the next scan replaces the code.
  EXPECT_EQ(modal->codeField()->selectedText(), QStringLiteral("4000000000000039"));
  QTest::keyClicks(modal->codeField(), QStringLiteral("4000000000000040"));
  QTest::keyClick(modal->codeField(), Qt::Key_Return);
  ASSERT_EQ(lookups.count(), 2);
  EXPECT_EQ(lookups.last().args, QStringList{QStringLiteral("4000000000000040")});
  lookups.last().resolve(foundDocument());
  ASSERT_TRUE(waitUntil([&] { return modal->found().has_value(); }));
  EXPECT_EQ(modal->focusWidget(), modal->rightButton()) << "after the search the keyboard goes on";

  QTest::keyClick(modal->rightButton(), Qt::Key_Return);  // pressed as a click is, a moment later
  ASSERT_TRUE(waitUntil([&] { return modal->step() == 1; }));
  // focusWidget names the child that takes the keyboard within the dialog; hasFocus also needs the
  // window to be active, which may come later and is therefore waited for.
  EXPECT_EQ(modal->focusWidget(), modal->operationCard(NcOperationType::anulacion));
  // Enter on the focused card chooses it and goes on, as a click on it and "Continuar" do.
  ASSERT_TRUE(waitUntil([&] { return modal->operationCard(NcOperationType::anulacion)->hasFocus(); }));
  QTest::keyClick(modal->operationCard(NcOperationType::anulacion), Qt::Key_Return);
  EXPECT_EQ(modal->step(), 2);
  // The receptor came with the document and an annulment asks for nothing more, so Enter on
  // whatever has the focus completes the draft.
  QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
  ASSERT_TRUE(result.result());
  EXPECT_EQ(result.result()->referencias[0].codRef, 1);
  EXPECT_EQ(result.result()->detalle.size(), 2);
}

// A factura already partly returned here: the rows say what is left, the keyboard goes
// through the quantities before the footer, and an annulment is refused at once.
TEST_F(CreditNoteModalTest, APartlyReturnedDocumentIsReturnedByTheKeyboardUpToWhatIsLeft) {
  ButtonKeys::install();
  auto* modal = openOnAPartlyReturnedFactura();
  ASSERT_TRUE(modal);
  // One entry per line of the found document: 1.5 units of the first were returned before, none of
  // the second.
  EXPECT_EQ(modal->prior().returned, (QList<double>{1.5, 0}));
  QTest::keyClick(modal->rightButton(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return modal->step() == 1; }));

  // The keyboard's card is seen: it is drawn apart from the others.
  QPushButton* annul = modal->operationCard(NcOperationType::anulacion);
  QPushButton* giveBack = modal->operationCard(NcOperationType::devolucion);
  ASSERT_TRUE(waitUntil([&] { return annul->hasFocus(); }));
  // The card as drawn with the keyboard on it, kept to compare with the same card after the
  // keyboard has left.
  const QImage focused = annul->grab().toImage();
  // An arrow key may move the keyboard between the cards but must not choose one, since choosing
  // is a decision of its own.
  QTest::keyClick(annul, Qt::Key_Down);
  for (QPushButton* card : {annul, giveBack}) EXPECT_FALSE(card->isChecked()) << "Down chose a card";
  // Set directly, so the comparison does not depend on where the arrow key left the keyboard.
  giveBack->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([&] { return giveBack->hasFocus(); }));
  EXPECT_NE(annul->grab().toImage(), focused) << "the card with the keyboard looks like the others";

  annul->click();
  // The amount already returned, less its share of the discount: 1.5 × 25000 = 37500, minus 375,
  // is 37125.
  EXPECT_EQ(modal->operationError()->text(),
            QStringLiteral("Este documento ya tiene devoluciones por $37.125: usa Devolución para lo que queda."));
  EXPECT_FALSE(modal->rightButton()->isEnabled());
  giveBack->setFocus();
  // A refused annulment does not block the dialog: Enter on the other card chooses it and goes on
  // to the details.
  QTest::keyClick(giveBack, Qt::Key_Return);
  ASSERT_EQ(modal->step(), 2);
  ASSERT_EQ(modal->returnFields().size(), 2);
  // Collects only labels that can be seen, because findChildren also returns hidden ones.
  const auto texts = [&] {
    QStringList out;
    for (QLabel* label : modal->findChildren<QLabel*>())
      if (label->text().startsWith(QStringLiteral("Original: ")) && label->isVisible()) out << label->text();
    return out;
  };
  EXPECT_EQ(texts(), (QStringList{QStringLiteral("Original: 4 · Ya devuelto: 1,5"), QStringLiteral("Original: 1")}));

  // Tab from the last receptor field: both quantities, then "Atrás" and "Continuar".
  modal->field(QStringLiteral("Comuna"))->lineEdit()->setFocus();
  QList<QWidget*> chain;
  for (int i = 0; i < 4; ++i) {
    // Sent to whichever widget has the keyboard at that moment, so the chain follows the real tab
    // order step by step.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    chain << QApplication::focusWidget();
  }
  EXPECT_EQ(chain, (QList<QWidget*>{modal->returnFields()[0], modal->returnFields()[1], modal->leftButton(),
                                    modal->rightButton()}));

  // 4 sold less 1.5 returned leaves 2.5, so 3 is refused although it is below the original
  // quantity.
  QTest::keyClicks(modal->returnFields()[0], QStringLiteral("3"));
  modal->rightButton()->click();
  EXPECT_EQ(modal->returnRows()[0]->errorText(),
            QStringLiteral("Máx. 2,5"));
  modal->returnFields()[0]->clear();
  QTest::keyClicks(modal->returnFields()[0], QStringLiteral("2,5"));
  modal->rightButton()->click();
  ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
  ASSERT_TRUE(result.result());
  ASSERT_EQ(result.result()->detalle.size(), 1);
  EXPECT_EQ(result.result()->detalle[0].cantidad.value(), 2.5);
  // The same as 1000 × 2.5/4 = 625: the two returns together give back the whole discount and no
  // more.
  EXPECT_EQ(*result.result()->detalle[0].descuentoMonto, 1000 - 375);  // the discount's rest
}

// A document looked up and an operation refused for it are nothing typed: Escape closes
// the dialog without asking about changes.
TEST_F(CreditNoteModalTest, EscapeAfterARefusedOperationAsksNothing) {
  ButtonKeys::install();
  auto* modal = openOnAPartlyReturnedFactura();
  ASSERT_TRUE(modal);
  QTest::keyClick(modal->rightButton(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return modal->step() == 1; }));
  QPushButton* annul = modal->operationCard(NcOperationType::anulacion);
  QTest::mouseClick(annul, Qt::LeftButton);
  ASSERT_FALSE(modal->operationError()->text().isEmpty()) << "the annulment was not refused";
  // Escape may delete the overlay; a QPointer turns null then, where a plain pointer would dangle
  // in the check below.
  QPointer<ModalOverlay> overlay = ModalOverlay::openOverlays().value(0);
  ASSERT_TRUE(overlay);
  QTest::keyClick(annul, Qt::Key_Escape);
  // Closed at once, or at least not asking (the overlay goes once it is closed).
  EXPECT_TRUE(!overlay || discardQuestion(overlay) == nullptr) << "asked about changes nobody typed";
  ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
  // Closing ends the future with an empty value, so the caller is not left waiting and gets no
  // draft.
  EXPECT_FALSE(result.result().has_value());
}

TEST_F(CreditNoteModalTest, SearchFailuresAndSearchingAnother) {
  auto* modal = open();
  ASSERT_TRUE(modal);
  const struct {
    // Absent means that the lookup succeeds and finds nothing. A SiiException shows its own
    // message, while another failure gets a general sentence and its text "x" is not shown.
    std::optional<Failure> failure;
    const char* shown;
  } cases[] = {
      {std::nullopt, "No se encontró ningún documento con ese código."},
      {siiUnavailable(), "No se pudo conectar con el servidor."},
      {Failure(QStringLiteral("x")), "Error inesperado al buscar el documento."},
  };
  QTest::keyClicks(modal->codeField(), QStringLiteral("1234567890123456"));
  for (const auto& c : cases) {
    modal->runSearch();
    if (c.failure) lookups.last().fail(*c.failure);
    else lookups.last().resolve(std::nullopt);
    // The search button comes back when the lookup has ended. The error text would not do to wait
    // for, as the previous case may have left one there.
    ASSERT_TRUE(waitUntil([&] { return modal->searchButton()->isEnabled(); }));
    if (c.failure && c.failure->is<SiiException>()) EXPECT_EQ(modal->searchError()->text(), c.failure->message());
    else EXPECT_EQ(modal->searchError()->text(), QString::fromUtf8(c.shown));
  }
  modal->runSearch();
  lookups.last().resolve(foundDocument());
  ASSERT_TRUE(waitUntil([&] { return modal->found().has_value(); }));
  // Leaving a found document drops it, empties the code and unlocks the field, so a new search
  // starts from nothing.
  modal->findChild<QPushButton*>(QStringLiteral("CreditNoteSearchOther"))->click();
  EXPECT_FALSE(modal->found());
  EXPECT_TRUE(modal->codeField()->isEnabled());
  EXPECT_TRUE(modal->codeField()->text().isEmpty());
  // A corrección of the factura: its receptor comes filled.
  QTest::keyClicks(modal->codeField(), QStringLiteral("1234567890123456"));
  modal->runSearch();
  lookups.last().resolve(foundDocument());
  ASSERT_TRUE(waitUntil([&] { return modal->found().has_value(); }));
  modal->rightButton()->click();
  modal->selectOperation(NcOperationType::correccion);
  modal->rightButton()->click();
  EXPECT_EQ(modal->field(QStringLiteral("RUT *"))->text(), QStringLiteral("76.543.210-3"));
  // Pressed with the corrected text still empty: the dialog must stay open, since a correction
  // consists of that text.
  modal->rightButton()->click();
  EXPECT_FALSE(result.isFinished());
  modal->correctedField()->setPlainText(QStringLiteral("Giro correcto"));
  modal->rightButton()->click();
  ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
  ASSERT_TRUE(result.result());
  // Nobody typed the city; it came with the found document, and from the second search, as the
  // first one was dropped.
  EXPECT_EQ(result.result()->ciudad, QStringLiteral("Santiago"));
}

// Saves pictures of the three steps in both themes and two window sizes. Only the saving is
// checked; how they look is left to the eye.
TEST_F(CreditNoteModalTest, Screenshots) {
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      const QString suffix =
          QStringLiteral("-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
      auto* modal = open();
      ASSERT_TRUE(modal);
      // open() makes the window at 1024 by 700, so the size of this round is set afterwards.
      window->resize(size);
      QTest::keyClicks(modal->codeField(), QStringLiteral("1234567890123456"));
      modal->runSearch();
      lookups.last().resolve(foundDocument());
      ASSERT_TRUE(waitUntil([&] { return modal->found().has_value(); }));
      // Lets the pending layout and painting happen first, so the picture shows the step as it
      // settles.
      flushEvents();
      EXPECT_TRUE(ModalOverlay::openOverlays().last()->grab().save(screenshotFolder() + "/credit-note-search" + suffix));
      modal->rightButton()->click();
      modal->selectOperation(NcOperationType::devolucion);
      flushEvents();
      EXPECT_TRUE(ModalOverlay::openOverlays().last()->grab().save(screenshotFolder() + "/credit-note-operation" + suffix));
      modal->rightButton()->click();
      flushEvents();
      EXPECT_TRUE(ModalOverlay::openOverlays().last()->grab().save(screenshotFolder() + "/credit-note-detail" + suffix));
      // The overlay is closed and the events are run before the windows go, because open() in the
      // next round takes the last open overlay and must not find this one.
      ModalOverlay::openOverlays().last()->dismiss();
      flushEvents();
      windows.clear();
      flushEvents();
    }
  }
  // The theme belongs to the whole application, so the light one is put back for the tests that
  // follow.
  applyAppTheme(AppTheme::light());
}

}  // namespace
}  // namespace morvia::test
