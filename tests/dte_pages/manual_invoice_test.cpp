// The manual invoice: the rows' conversions and the form's checks, the modal's steps as
// real widgets over the real cities table, and its draft issued by the real signer.
#include "core/theme/app_theme.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/form_row.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/search_sheets.h"
#include "core/widgets/search_text_field.h"
#include "database/app_database.h"
#include "database/daos/reference_daos.h"
#include "database/database_providers.h"
#include "dte_fixture.h"
#include "dte_pages_fixture.h"
#include "rut_cases.h"
#include "core/utils/rut.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/once_per_intent.h"
#include "platform/clock.h"
#include "core/session/session_provider.h"
#include "core/widgets/elided_text.h"
#include "features/customers/data/city_list.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/data/services/factura_emission_service_impl.h"
#include "features/dte/presentation/widgets/factura_preview_modal.h"
#include "features/dte/presentation/widgets/manual_invoice_modal.h"
#include "core/widgets/snack_bar.h"
#include "features/dte/presentation/widgets/sii_widgets_support.h"
#include "features/dte/presentation/widgets/waiting_facturas_panel.h"
#include "proto/invoice.pb.h"
#include "proto/sii.pb.h"
#include "server_choices_check.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia::test {
namespace {

// The conversion has no way to fail: text it can't read becomes an integer 0 for quantity or
// price, and an absent percent. A point is the decimal mark in a quantity but groups thousands in
// a price, so "1.5" gives 1.5 while "1.500" gives 1500. A decimal comma ("1,5"), a word ("dos") or
// a currency sign ("$1.000") gives 0. Percents of -5 and 150 pass through unchanged.
TEST(ManualInvoiceDraft, LineConversions) {
  const struct {
    ManualLineText typed;
    double quantity;
    bool quantityIsInteger;
    qint64 price;
    std::optional<double> percent;
  } cases[] = {
      {{"  Asesoría ", "1", "1.500", "", false}, 1, true, 1500, std::nullopt},
      {{"a", " 1.5 ", "990", "10", false}, 1.5, false, 990, 10},
      {{"a", "1,5", "0", "-5", false}, 0, true, 0, -5},
      {{"a", "dos", "$1.000", "150", false}, 0, true, 0, 150},
      {{"a", "2", "12.345.678", "diez", false}, 2, true, 12345678, std::nullopt},
      {{"a", ".5", "", "2.5", true}, 0.5, false, 0, 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.quantity.toStdString() + " / " + c.typed.unitPrice.toStdString());
    const FacturaDetalle d = manualLineToDetalle(c.typed);
    EXPECT_EQ(d.nombre, c.typed.name.trimmed());
    // The value and the integer flag are checked apart because ".5" and "1.5" must come out as
    // reals while "1", "2" and the unreadable quantities come out as integers.
    EXPECT_EQ(d.cantidad.value(), c.quantity);
    EXPECT_EQ(d.cantidad.isInteger, c.quantityIsInteger);
    EXPECT_EQ(d.precio, DteNumber::ofInteger(c.price));
    // Mapping to an optional keeps a missing percent apart from a percent of zero: "diez" and an
    // empty field must both give no percent at all.
    EXPECT_EQ(d.descuentoPct ? std::optional<double>(d.descuentoPct->value()) : std::nullopt, c.percent);
    EXPECT_EQ(d.exento, c.typed.exempt);
    // The typed row has no input for a discount amount, a unit or a code, so the conversion must
    // leave these three empty.
    EXPECT_FALSE(d.descuentoMonto || d.unidadMedida || d.codigo);
  }
}

// A blank or unreadable field becomes an absent value, never an empty string or a partial number.
// The folio "12a" is dropped whole rather than read as 12, a reason of three spaces is dropped
// after trimming, and an invalid QDate gives no date. A valid date turns into text as
// year-month-day, so 5 March 2026 becomes "2026-03-05". An untouched row therefore equals a
// default FacturaReferencia.
TEST(ManualInvoiceDraft, ReferenceConversions) {
  const struct {
    ManualReferenceText typed;
    FacturaReferencia expected;
  } cases[] = {
      {{std::nullopt, "", "", {}}, {}},
      {{QStringLiteral("801"), " 4512 ", "  Orden de compra ", QDate(2026, 3, 5)},
       {.tpoDocRef = QStringLiteral("801"),
        .folioRef = 4512,
        .razonRef = QStringLiteral("Orden de compra"),
        .fchRef = QStringLiteral("2026-03-05")}},
      {{QStringLiteral("33"), "12a", "   ", {}}, {.tpoDocRef = QStringLiteral("33")}},
  };
  for (const auto& c : cases) EXPECT_EQ(manualReferenceToReferencia(c.typed), c.expected);
}

// The form's checks stand between the fields and the lenient conversions above: a quantity of
// "1,5", which would convert to 0, is answered here with "Inválido". Quantity and price must both
// be readable and above zero, and text made of blanks counts as missing.
TEST(ManualInvoiceDraft, FormChecks) {
  using Check = std::optional<QString> (*)(const QString&);
  // The checks share one signature, from text to optional message, so a plain function pointer
  // lets one loop cover them. The texts are kept as UTF-8 literals because some messages carry
  // accents.
  const struct {
    Check check;
    const char* text;
    const char* message;  // nullptr when accepted
  } cases[] = {
      {manualRutError, "  ", "El RUT es obligatorio"},
      {manualRutError, "1-9", nullptr},  // the modal adds the check of the digit
      {manualRazonSocialError, "", "La razón social es obligatoria"},
      {manualGiroError, " \t", "El giro es obligatorio para facturar"},
      {manualGiroError, "Comercio", nullptr},
      {manualLineNameError, " ", "Requerido"},
      {manualQuantityError, "1", nullptr},
      {manualQuantityError, "1.5", nullptr},
      {manualQuantityError, "1,5", "Inválido"},
      {manualQuantityError, "0", "Inválido"},
      {manualQuantityError, "-2", "Inválido"},
      {manualQuantityError, "", "Inválido"},
      {manualUnitPriceError, "1.500", nullptr},
      {manualUnitPriceError, "1", nullptr},
      {manualUnitPriceError, "0", "Inválido"},
      {manualUnitPriceError, "", "Inválido"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Acceptance must be nullopt, not an empty string, which would compare as a different value.
    EXPECT_EQ(c.check(QString::fromUtf8(c.text)),
              c.message ? std::optional<QString>(QString::fromUtf8(c.message)) : std::nullopt);
  }
}

// A customer who passes the form's checks as it stands. The RUT's digit is right: weighting
// 76543210 from the right by 2, 3, 4, 5, 6, 7, 2, 3 gives 118, 118 mod 11 is 8, and 11 - 8 is 3.
// The default city code is one of the two that the fixture below stores; a test passes another
// code to get a customer whose city is not on the list.
CustomerEntity aromos(const char* cityCode = "13101") {
  CustomerEntity c;
  c.id = QStringLiteral("cust-1");
  c.orgId = QStringLiteral("org-1");
  c.clientType = QStringLiteral("company");
  c.rut = QStringLiteral("76.543.210-3");
  c.name = QStringLiteral("Ferretería Los Aromos SpA");
  c.giro = QStringLiteral("Venta de artículos de ferretería");
  c.cityCode = QString::fromLatin1(cityCode);
  c.commune = QStringLiteral("Ñuñoa");
  c.streetAddress = QStringLiteral("Av. Grecia 1450");
  return c;
}

// Types into a line row: name, quantity (replacing the "1"), price and percent.
void typeLine(ManualInvoiceLineRow* row, const QString& name, const QString& quantity, const QString& price,
              const QString& percent = {}) {
  row->nameField()->lineEdit()->insert(name);  // key clicks take ASCII only
  // Keys are added to what the field holds, so without the clear a quantity of "2" would end up
  // next to the starting "1".
  row->quantityField()->lineEdit()->clear();
  QTest::keyClicks(row->quantityField()->lineEdit(), quantity);
  // The price goes in key by key so that the field's own formatting runs as it does for a user:
  // "1500" ends up displayed as "1.500". An empty percent sends no keys and leaves its field as it
  // was.
  QTest::keyClicks(row->priceField()->lineEdit(), price);
  QTest::keyClicks(row->discountField()->lineEdit(), percent);
}

// Each test opens the modal over a hosted window and then reads two things: the widgets, through
// the modal's accessors, and the future that finishes when the modal closes. Tests that open the
// modal several times must let one future finish before opening the next, since open() overwrites
// both members.
class ManualInvoiceModalTest : public DtePagesFixture {
 protected:
  void SetUp() override {
    DtePagesFixture::SetUp();
    // The table is replaced, not added to, so the tests know its exact contents. Santiago is
    // inserted second but has the lower sort order (10 against 20), which makes index 0 of the
    // drop-down Santiago and index 1 Valparaíso; tests that pick a city by index rely on this.
    await(scope.read(db::appDatabaseProvider)
              ->citiesDao()
              .replaceAll({db::CitiesCompanion::insert("5101", "Valparaíso", {.sortOrder = 20}),
                           db::CitiesCompanion::insert("13101", "Santiago", {.sortOrder = 10})}));
  }
  // Returns null when no overlay appears in time, which is why callers assert the pointer before
  // using it. The modal is looked up inside the newest overlay, so the overlays of an earlier case
  // must be closed by then.
  ManualInvoiceModal* open(QSize size = {1024, 700}) {
    window = host(new QWidget, size.width(), size.height());
    result = showManualInvoiceModal(window, scope, QStringLiteral("org-1"));
    auto* modal = waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); })
                      ? ModalOverlay::openOverlays().last()->findChild<ManualInvoiceModal*>()
                      : nullptr;
    // The cities load after the modal shows. Waiting for the progress bar to hide keeps a test
    // from counting or choosing cities in a list that is still empty; the bar also hides when the
    // load fails.
    if (modal) waitUntil([modal] { return modal->cityProgress()->isHidden(); });
    return modal;
  }
  static QString errorOf(FormTextField* field) { return field->errorText(); }

  QWidget* window = nullptr;
  // Finishes when the modal closes: with a draft after an accepted "Continuar", with nullopt on
  // the other ways out.
  QFuture<std::optional<FacturaDraft>> result;
};

// Messages stay hidden until the first attempt to continue, then appear together rather than one
// by one. The optional "Comuna" and the quantity, which has a usable starting value, must stay
// without one.
TEST_F(ManualInvoiceModalTest, ContinuingOnTheFreshFormShowsEveryMessage) {
  auto* modal = open();
  ASSERT_TRUE(modal);
  EXPECT_TRUE(modal->customerError()->isHidden());
  modal->continueButton()->click();
  EXPECT_TRUE(modal->customerError()->isVisibleTo(modal));
  EXPECT_EQ(modal->customerError()->text(), QStringLiteral("Selecciona un cliente"));
  EXPECT_EQ(errorOf(modal->field(QStringLiteral("RUT *"))), QStringLiteral("El RUT es obligatorio"));
  EXPECT_EQ(errorOf(modal->field(QStringLiteral("Razón social *"))), QStringLiteral("La razón social es obligatoria"));
  EXPECT_EQ(errorOf(modal->field(QStringLiteral("Giro *"))), QStringLiteral("El giro es obligatorio para facturar"));
  EXPECT_EQ(errorOf(modal->field(QStringLiteral("Comuna"))), QString());
  ManualInvoiceLineRow* line = modal->lineRows().first();
  EXPECT_EQ(errorOf(line->nameField()), QStringLiteral("Requerido"));
  EXPECT_EQ(errorOf(line->quantityField()), QString());  // the "1" it starts with
  EXPECT_EQ(line->priceField()->errorText(), QStringLiteral("Inválido"));
  // Queued events run before the check, so a close that the click had merely scheduled would show
  // up here.
  flushEvents();
  EXPECT_FALSE(result.isFinished());
}

// "Continuar" pressed at the foot of a long form brings the first message into view.
TEST_F(ManualInvoiceModalTest, ContinuingScrollsToTheFirstMessage) {
  auto* modal = open();
  ASSERT_TRUE(modal);
  QScrollBar* bar = modal->scrollArea()->verticalScrollBar();
  // The test needs a form that really scrolls; with a maximum of 0 the message would be in view
  // whatever "Continuar" did.
  ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; })) << "the form is taller than the dialog at 1024x700";
  bar->setValue(bar->maximum());
  modal->continueButton()->click();
  flushEvents();
  QWidget* viewport = modal->scrollArea()->viewport();
  // The label's position is translated into the viewport's coordinates. A label scrolled off the
  // top gets a negative y, so the containment check below fails for it although the label itself
  // counts as visible.
  const QRect shown = QRect(modal->customerError()->mapTo(viewport, QPoint(0, 0)), modal->customerError()->size());
  EXPECT_TRUE(viewport->rect().contains(shown)) << "the customer's message at y " << shown.y() << " of "
                                                << viewport->height();
  // The bar started at its maximum, so a lower value proves that the view really moved up.
  EXPECT_LT(bar->value(), bar->maximum());
}

// By keyboard at 1024x700: each new line's first field is brought into view as the
// keyboard lands in it, and Enter on "Exento de IVA" ticks it as Space does.
TEST_F(ManualInvoiceModalTest, TheKeyboardLandsInViewAndTicksTheExemptBox) {
  ButtonKeys::install();  // as the program runs
  auto* modal = open();
  ASSERT_TRUE(modal);
  auto* add = modal->findChild<QPushButton*>(QStringLiteral("ManualInvoiceAddLine"));
  ASSERT_TRUE(add);
  QWidget* viewport = modal->scrollArea()->viewport();
  // The form starts with one line, so after pass i it holds i + 2 lines: 2, 3 and then 4.
  // Repeating the step pushes the new line further down each time, well past the part of the form
  // that was in view at first.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    add->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return modal->lineRows().size() == i + 2; }));
    QLineEdit* name = modal->lineRows().last()->nameField()->lineEdit();
    // The focus arrives through the event loop, so the position is measured after it has landed
    // and after the pending layout and scrolling have run.
    ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
    flushEvents();
    const QRect shown(name->mapTo(viewport, QPoint(0, 0)), name->size());
    EXPECT_TRUE(viewport->rect().contains(shown)) << "new line at y " << shown.y() << " of " << viewport->height();
  }
  QCheckBox* exempt = modal->lineRows().last()->exemptBox();
  exempt->setFocus(Qt::TabFocusReason);
  QTest::keyClick(exempt, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return exempt->isChecked(); }));
  // The main Enter key and the one on the keypad are different key codes in Qt. The first ticked
  // the box, so the second must untick it, which shows that both reach the toggle.
  QTest::keyClick(exempt, Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_TRUE(waitUntil([&] { return !exempt->isChecked(); }));
  flushEvents();
  EXPECT_FALSE(result.isFinished()) << "Enter on the box does not continue";
}

TEST_F(ManualInvoiceModalTest, PickingAndClearingTheCustomer) {
  auto* modal = open();
  ASSERT_TRUE(modal);
  // The two cities from the fixture are loaded, yet none is chosen: the index stays at -1 until a
  // customer or the user picks one.
  ASSERT_EQ(modal->cityBox()->count(), 2);
  EXPECT_EQ(modal->cityBox()->itemText(0), QStringLiteral("Santiago"));  // the list's order
  EXPECT_EQ(modal->cityBox()->currentIndex(), -1);
  // A Continuar on the empty form marks the receptor's fields; the customer then fills
  // them and their messages go.
  modal->continueButton()->click();
  ASSERT_FALSE(errorOf(modal->field(QStringLiteral("RUT *"))).isEmpty());

  modal->onCustomerSelected(aromos());
  EXPECT_EQ(modal->customerField()->displayedText(), QStringLiteral("Ferretería Los Aromos SpA"));
  EXPECT_TRUE(modal->customerError()->isHidden());
  for (const char* label : {"RUT *", "Razón social *", "Giro *"})
    EXPECT_TRUE(errorOf(modal->field(QString::fromUtf8(label))).isEmpty()) << label;
  // The same table serves twice: first to check that the pick filled the five fields, then to
  // check that the clear button emptied those same five.
  const struct {
    const char* label;
    const char* text;
  } filled[] = {{"RUT *", "76.543.210-3"}, {"Razón social *", "Ferretería Los Aromos SpA"},
                {"Giro *", "Venta de artículos de ferretería"}, {"Comuna", "Ñuñoa"}, {"Dirección", "Av. Grecia 1450"}};
  for (const auto& f : filled) EXPECT_EQ(modal->field(QString::fromUtf8(f.label))->text(), QString::fromUtf8(f.text));
  // The customer carries a city code, "13101", and the drop-down shows the name that the loaded
  // list gives for it.
  EXPECT_EQ(modal->cityBox()->currentText(), QStringLiteral("Santiago"));

  ASSERT_TRUE(modal->customerField()->clearButton()->isVisibleTo(modal));
  modal->customerField()->clearButton()->click();
  for (const auto& f : filled) EXPECT_TRUE(modal->field(QString::fromUtf8(f.label))->text().isEmpty());
  EXPECT_EQ(modal->cityBox()->currentIndex(), -1);
  // The code must go along with the displayed choice; a code left behind could give the next draft
  // the former customer's city.
  EXPECT_FALSE(modal->selectedCityCode());
  // Picking turned the attempt on: the missing customer shows at once.
  EXPECT_TRUE(modal->customerError()->isVisibleTo(modal));
}

// At the smallest window the customer field opens its search over the form, by click and
// by keyboard (Tab reaches it first, as it stands first); the chosen customer fills the
// form, and a closed search gives the keyboard back to the form.
TEST_F(ManualInvoiceModalTest, TheCustomerSearchOpensOverTheFormAt1024x700) {
  ButtonKeys::install();  // as the program runs: the kit scrolls what takes the keyboard into view
  auto source = std::make_shared<FakeCustomerSource>();
  // The fake source is placed in the scope before the modal opens. Its requests wait in a pending
  // queue until the test resolves them, so the test decides when the search gets its answer.
  scope.overrideValue<CustomerPickerSource>(customerPickerSourceProvider, source);
  auto* modal = open({1024, 700});
  ASSERT_TRUE(modal);
  ModalOverlay* form = ModalOverlay::openOverlays().last();
  FieldFrame* frame = modal->customerField()->frame();

  // The search as it shows: the newest overlay, over the whole window, its panel inside it.
  const auto openedSheet = [&]() -> CustomerSearchSheet* {
    if (!waitUntil([&] { return ModalOverlay::openOverlays().size() == 2; })) return nullptr;
    ModalOverlay* overlay = ModalOverlay::openOverlays().last();
    auto* sheet = overlay->findChild<CustomerSearchSheet*>();
    EXPECT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(overlay->geometry(), form->geometry());
    const QRect panel = overlay->panel()->geometry();
    EXPECT_TRUE(overlay->rect().contains(panel)) << panel.y() << " " << panel.height();
    EXPECT_GT(panel.height(), 300);
    EXPECT_TRUE(waitUntil([&] { return sheet && sheet->searchField()->hasFocus(); }));
    return sheet;
  };

  QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
  CustomerSearchSheet* sheet = openedSheet();
  ASSERT_TRUE(sheet);
  // Opening the search asks the source once without anything being typed, so a list of customers
  // is on its way as soon as the sheet shows.
  ASSERT_EQ(source->pending.count(), 1);
  source->pending.last().resolve({aromos()});
  ASSERT_TRUE(waitUntil([&] { return sheet->rowTitles() == QStringList{QStringLiteral("Ferretería Los Aromos SpA")}; }));
  sheet->chooseRow(0);
  // Back to a single overlay: the choice closed the search and left the form open. The fields are
  // waited for separately, since they may fill after the sheet has gone.
  ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().size() == 1; }));
  EXPECT_TRUE(waitUntil([&] { return modal->field(QStringLiteral("RUT *"))->text() == QStringLiteral("76.543.210-3"); }));
  EXPECT_TRUE(waitUntil([&] { return form->isActiveWindow(); })) << "the form did not get the keyboard back";
  // The receptor is filled: the keyboard waits in the first line's name, scrolled into view.
  QLineEdit* name = modal->lineRows().first()->nameField()->lineEdit();
  EXPECT_EQ(form->focusWidget(), name);
  flushEvents();
  QWidget* viewport = modal->scrollArea()->viewport();
  const QRect nameShown(name->mapTo(viewport, QPoint(0, 0)), name->size());
  EXPECT_TRUE(viewport->rect().contains(nameShown)) << "the line's name at y " << nameShown.y() << " of "
                                                    << viewport->height();

  // The second opening starts from an empty customer. The focus is put on the RUT field and moved
  // one step back, which must land on the customer's frame because it comes right before the RUT
  // in the tab order.
  modal->customerField()->clearButton()->click();
  modal->field(QStringLiteral("RUT *"))->setFocus();
  ASSERT_TRUE(QApplication::focusWidget());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  ASSERT_EQ(QApplication::focusWidget(), frame);
  QTest::keyClick(frame, Qt::Key_Space);
  ASSERT_TRUE(openedSheet());
  // Escape goes to the search and must close that overlay alone: one overlay remains, and it is
  // the form.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().size() == 1; }));
  EXPECT_TRUE(waitUntil([&] { return form->isActiveWindow(); })) << "the form did not get the keyboard back";
}

// The receiver's RUT, as the picked customer left it or as typed over it, is checked for
// its digit on "Continuar": a wrong one stays in the modal under the field, with the
// keyboard in it, and no draft goes on to be signed.
TEST_F(ManualInvoiceModalTest, TheReceiverRutIsCheckedForItsDigit) {
  // Every case runs on a newly opened modal, with all the other fields filled acceptably, so the
  // RUT's digit alone decides whether a draft comes out.
  for (const RutCase& c : kRutCases) {
    SCOPED_TRACE(c.typed);
    auto* modal = open();
    ASSERT_TRUE(modal);
    modal->onCustomerSelected(aromos());
    FormTextField* rut = modal->field(QStringLiteral("RUT *"));
    rut->lineEdit()->setText(rutCaseText(c));
    typeLine(modal->lineRows()[0], QStringLiteral("Martillo"), QStringLiteral("1"), QStringLiteral("1500"));
    // The focus starts on the button, so finding it in the RUT field afterwards proves that the
    // refusal moved it there.
    modal->continueButton()->setFocus();
    modal->continueButton()->click();
    if (c.valid) {
      ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
      ASSERT_TRUE(result.result());
      // The draft carries the normalized RUT, not the text as typed, so the expected value goes
      // through the same function.
      EXPECT_EQ(result.result()->rut, normalizeRut(rutCaseText(c)));
    } else {
      flushEvents();
      EXPECT_EQ(errorOf(rut), kWrongRutDigitMessage);
      EXPECT_EQ(QApplication::focusWidget(), rut->lineEdit());
      EXPECT_FALSE(result.isFinished()) << "no draft leaves the modal";
      // A refused case leaves its modal open. It is dismissed and its future awaited here, because
      // open() is satisfied by any overlay on the list and would otherwise start the next case
      // with this one still standing.
      for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
      ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
    }
    windows.clear();
  }
}

TEST_F(ManualInvoiceModalTest, TheDraftCarriesWhatWasTyped) {
  auto* modal = open();
  ASSERT_TRUE(modal);
  modal->onCustomerSelected(aromos());
  modal->field(QStringLiteral("Razón social *"))->lineEdit()->setText(QStringLiteral("  Los Aromos Ltda. "));
  // Typing over a picked customer's data wins in the draft. The RUT is trimmed, loses its points
  // and gets a capital K: " 76.354.771-k " becomes "76354771-K".
  modal->field(QStringLiteral("RUT *"))->lineEdit()->setText(QStringLiteral(" 76.354.771-k "));
  typeLine(modal->lineRows()[0], QStringLiteral(" Martillo "), QStringLiteral("1.5"), QStringLiteral("1500"),
           QStringLiteral("-5"));
  EXPECT_EQ(modal->lineRows()[0]->priceField()->lineEdit()->text(), QStringLiteral("1.500"));
  QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("ManualInvoiceAddLine")), Qt::LeftButton);
  typeLine(modal->lineRows()[1], QStringLiteral("Instalación"), QStringLiteral("2"), QStringLiteral("25000"),
           QStringLiteral("150"));
  modal->lineRows()[1]->exemptBox()->setChecked(true);
  // Two reference rows are added and just the second is filled, so the first shows what an
  // untouched row gives: a reference that holds today's date and nothing else.
  modal->addReference();
  modal->addReference();
  ManualInvoiceReferenceRow* ref = modal->referenceRows()[1];
  // The type is found by the code stored with the item, so the test does not depend on the item's
  // label or place.
  ref->typeBox()->setCurrentIndex(ref->typeBox()->findData(QStringLiteral("801")));
  QTest::keyClicks(ref->folioField()->lineEdit(), QStringLiteral("4512"));
  QTest::keyClicks(ref->reasonField()->lineEdit(), QStringLiteral("Orden de compra"));
  const QDate today = clock->now().date();
  EXPECT_EQ(ref->dateEdit()->date(), today) << "a new reference row starts at today";
  EXPECT_EQ(ref->dateEdit()->maximumDate(), today) << "a referenced document is not from the future";
  ref->dateEdit()->setDate(today.addDays(-9));
  // The second pill of each selector is chosen, which the draft reports as document type 34 and
  // payment form 2.
  modal->typeSelector()->pills()[1]->click();
  modal->paymentSelector()->pills()[1]->click();
  modal->cityBox()->setCurrentIndex(1);
  // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test sends
  // the signal itself to make the modal hear of the change. Index 1 is Valparaíso by sort order.
  Q_EMIT modal->cityBox()->activated(1);

  modal->continueButton()->click();
  ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
  ASSERT_TRUE(result.result());
  const FacturaDraft draft = *result.result();
  EXPECT_EQ(draft.rut, QStringLiteral("76354771-K"));
  EXPECT_EQ(draft.razonSocial, QStringLiteral("Los Aromos Ltda."));
  EXPECT_EQ(draft.giro, QStringLiteral("Venta de artículos de ferretería"));
  EXPECT_EQ(draft.comuna, QStringLiteral("Ñuñoa"));
  EXPECT_EQ(draft.direccion, QStringLiteral("Av. Grecia 1450"));
  EXPECT_EQ(draft.ciudad, QStringLiteral("Valparaíso"));
  // The picked customer travels whole and unchanged, with its own name and RUT, although the
  // receptor's fields of the same draft were typed over.
  EXPECT_EQ(draft.customer, aromos());
  EXPECT_EQ(draft.tipoDte, 34);
  EXPECT_EQ(draft.fmaPago, 2);
  ASSERT_EQ(draft.detalle.size(), 2);
  EXPECT_EQ(draft.detalle[0].nombre, QStringLiteral("Martillo"));
  EXPECT_EQ(draft.detalle[0].cantidad, DteNumber::ofReal(1.5));
  EXPECT_EQ(draft.detalle[0].precio, DteNumber::ofInteger(1500));
  EXPECT_EQ(draft.detalle[0].descuentoPct, DteNumber::ofInteger(-5));
  EXPECT_EQ(draft.detalle[1].descuentoPct, DteNumber::ofInteger(150));
  EXPECT_TRUE(draft.detalle[1].exento);
  // Product ids run parallel to the lines. A typed line has no product, so it adds an empty string
  // instead of being left out; two lines give two empty strings.
  EXPECT_EQ(draft.detalleProductIds, (QStringList{QString(), QString()}));
  ASSERT_EQ(draft.referencias.size(), 2);
  // The expected text is built from the fixture's clock, not from the machine's date, so the test
  // gives the same answer on any day.
  EXPECT_EQ(draft.referencias[0], FacturaReferencia{.fchRef = today.toString(QStringLiteral("yyyy-MM-dd"))});
  EXPECT_EQ(draft.referencias[1], (FacturaReferencia{.tpoDocRef = QStringLiteral("801"),
                                                     .folioRef = 4512,
                                                     .razonRef = QStringLiteral("Orden de compra"),
                                                     .fchRef = today.addDays(-9).toString(QStringLiteral("yyyy-MM-dd"))}));
}

TEST_F(ManualInvoiceModalTest, RowsRenumberAndTheLastLineStays) {
  auto* modal = open();
  ASSERT_TRUE(modal);
  // Each heading gets an "x" when its remove button can be seen, so one list comparison covers the
  // numbering and which rows may be removed.
  auto headings = [&] {
    QStringList out;
    for (auto* row : modal->lineRows()) out << row->heading()->text() + (row->removeButton()->isVisibleTo(modal) ? "x" : "");
    for (auto* row : modal->referenceRows()) out << row->heading()->text() + (row->removeButton()->isVisibleTo(modal) ? "x" : "");
    return out;
  };
  EXPECT_EQ(headings(), QStringList{QStringLiteral("Línea 1")});
  modal->addLine();
  modal->addLine();
  modal->addReference();
  modal->addReference();
  flushEvents();
  EXPECT_EQ(headings(), (QStringList{"Línea 1x", "Línea 2x", "Línea 3x", "Referencia 1x", "Referencia 2x"}));
  // A text in the third line lets the test follow that row while its number changes. Removing the
  // first line twice takes it from "Línea 3" to "Línea 2" and then to "Línea 1".
  QTest::keyClicks(modal->lineRows()[2]->nameField()->lineEdit(), QStringLiteral("tercera"));
  modal->lineRows()[0]->removeButton()->click();
  modal->referenceRows()[0]->removeButton()->click();
  EXPECT_EQ(headings(), (QStringList{"Línea 1x", "Línea 2x", "Referencia 1x"}));
  EXPECT_EQ(modal->lineRows()[1]->nameField()->text(), QStringLiteral("tercera"));
  modal->lineRows()[0]->removeButton()->click();
  modal->referenceRows()[0]->removeButton()->click();
  // The last remaining line has no remove button, so an invoice keeps at least one line, while the
  // references can go down to none.
  EXPECT_EQ(headings(), QStringList{QStringLiteral("Línea 1")});
  EXPECT_EQ(modal->lineRows()[0]->nameField()->text(), QStringLiteral("tercera"));
}

// The customer's code and the city's name are separate: the code is kept even when the list lacks
// it, but the draft's city is a name looked up in the loaded list. Code "99999" therefore stays
// selected and still gives an empty city, and a missing city does not stop the draft.
TEST_F(ManualInvoiceModalTest, TheCityComesOnlyFromTheLoadedList) {
  const struct {
    bool citiesFail;
    const char* customerCity;
    const char* ciudad;
  } cases[] = {
      {false, "13101", "Santiago"},
      {false, "99999", ""},  // not among the loaded cities
      {true, "13101", ""},   // the list failed: no drop-down and no city
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.customerCity);
    // Nothing in the loop undoes this override, so the failing case has to stay last in the table;
    // a case placed after it would see no cities either.
    if (c.citiesFail)
      scope.overrideValue(citiesProvider, std::make_shared<CityList>([] {
                            return failedFuture<QList<CityEntity>>(
                                std::make_exception_ptr(std::runtime_error("sin tabla")));
                          }));
    auto* modal = open();
    ASSERT_TRUE(modal);
    EXPECT_EQ(modal->cityBox()->isVisibleTo(modal), !c.citiesFail);
    modal->onCustomerSelected(aromos(c.customerCity));
    EXPECT_EQ(modal->selectedCityCode(), QString::fromLatin1(c.customerCity));
    typeLine(modal->lineRows()[0], QStringLiteral("Flete"), QStringLiteral("1"), QStringLiteral("5000"));
    modal->continueButton()->click();
    ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
    ASSERT_TRUE(result.result());
    EXPECT_EQ(result.result()->ciudad, QString::fromUtf8(c.ciudad));
    flushEvents();
  }
}

TEST_F(ManualInvoiceModalTest, CityNamesAreOneCappedLineInABoxOfAFewCharacters) {
  // U+202E makes the text after it display from right to left. Left in a name, it would reverse
  // how "Temuco" reads, so it has to be gone from the shown text.
  const QString rlo = QString(QChar(0x202E));
  const struct {
    const char* code;
    QString stored;
    QString shown;  // empty: cut, checked by its length
  } cases[] = {
      {"1", QStringLiteral("Punta\nArenas"), QStringLiteral("Punta Arenas")},
      {"2", rlo + QStringLiteral("Temuco"), QStringLiteral("Temuco")},
      {"3", QStringLiteral("<b>Osorno</b>"), QStringLiteral("<b>Osorno</b>")},
      {"4", QString(1 << 20, QLatin1Char('W')), QString()},
  };
  QList<db::CitiesCompanion> rows;
  int order = 0;
  // Sort orders 1 to 4 follow the table above, which keeps each drop-down item at the index of its
  // expected text. The last name is 1 << 20, or 1,048,576, characters long. The line break must
  // become a space, and the tags must appear as plain characters rather than bold text.
  for (const auto& c : cases)
    rows << db::CitiesCompanion::insert(QString::fromLatin1(c.code), c.stored, {.sortOrder = ++order});
  // These rows replace the two cities stored by the set-up, and they must be in the table before
  // the modal opens and loads it.
  await(scope.read(db::appDatabaseProvider)->citiesDao().replaceAll(rows));
  auto* modal = open();
  ASSERT_TRUE(modal);
  QComboBox* box = modal->cityBox();
  QStringList shown;
  for (const auto& c : cases) shown << c.shown;
  expectServerChoices(box, shown);
  EXPECT_LT(box->sizeHint().width(), 400) << "the box asks for a few characters, not for its longest name";
  // An uncapped name would widen the drop-down and, through the layout, the modal; the modal has
  // to fit in its window even with the longest one loaded.
  EXPECT_LE(modal->width(), window->width());
}

TEST_F(ManualInvoiceModalTest, EveryOtherWayOutReturnsNothing) {
  // The first two entries are object names of buttons, while "dismissed" closes the overlay
  // directly. A customer is picked each time, so the test shows that data already entered is
  // dropped as well.
  for (const char* way : {"ManualInvoiceCancel", "ManualInvoiceClose", "dismissed"}) {
    SCOPED_TRACE(way);
    auto* modal = open();
    ASSERT_TRUE(modal);
    modal->onCustomerSelected(aromos());
    if (QByteArray(way) == "dismissed") ModalOverlay::openOverlays().last()->dismiss();
    else modal->findChild<QPushButton*>(QString::fromLatin1(way))->click();
    ASSERT_TRUE(waitUntil([&] { return result.isFinished(); }));
    // The future itself has finished normally; it is the optional inside that must be empty.
    EXPECT_FALSE(result.result());
    flushEvents();
  }
}

TEST_F(ManualInvoiceModalTest, Screenshots) {
  for (const bool dark : {false, true}) {
    // The theme is applied before the modal opens, so its widgets are built under the theme that
    // the picture is named after.
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      const QString suffix =
          QStringLiteral("-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
      auto* modal = open(size);
      ASSERT_TRUE(modal);
      // "Continuar" on the empty form makes the first picture show the error messages too.
      modal->continueButton()->click();
      flushEvents();
      EXPECT_TRUE(ModalOverlay::openOverlays().last()->grab().save(screenshotFolder() + "/manual-invoice-empty" + suffix));
      modal->onCustomerSelected(aromos());
      typeLine(modal->lineRows()[0], QStringLiteral("Martillo carpintero 16 oz"), QStringLiteral("3"),
               QStringLiteral("12990"), QStringLiteral("10"));
      modal->addLine();
      modal->addReference();
      flushEvents();
      EXPECT_TRUE(ModalOverlay::openOverlays().last()->grab().save(screenshotFolder() + "/manual-invoice-filled" + suffix));
      auto* scroll = modal->findChild<QScrollArea*>(QStringLiteral("ManualInvoiceScroll"));
      // The added line and reference lie further down the form, so the view goes to its end before
      // the third picture.
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      flushEvents();
      EXPECT_TRUE(ModalOverlay::openOverlays().last()->grab().save(screenshotFolder() + "/manual-invoice-rows" + suffix));
      ModalOverlay::openOverlays().last()->dismiss();
      flushEvents();
      windows.clear();
      flushEvents();
    }
  }
  // The loop ends with the dark theme on. The light one is put back so that tests run later in the
  // same process don't inherit it.
  applyAppTheme(AppTheme::light());
}

// The modal's draft issued as a factura by the real signer over the real database file.
class ManualInvoiceEmissionTest : public DteFixture {
 protected:
  // Signed in on an enrolled terminal that can sign but holds no factura folios and cannot
  // reach the server's folios, and a one-line factura for a table.
  FacturaDraft readyWithATable() {
    signIn();
    enrol();
    configureEmitter();
    // CreateInvoice is set to succeed even in tests that expect no call. An empty call list then
    // means that nothing was sent, not that a send failed.
    server.reply("/invoice.InvoiceService/CreateInvoice", invoice::CreateInvoiceResponse());
    server.fail("/sii.SiiService/ListDeviceLeases", grpc::UNAVAILABLE, "");
    server.fail("/sii.SiiService/LeaseFolios", grpc::UNAVAILABLE, "");
    // One unit at 15.000. With 19 % IVA the total is 15000 + 2850 = 17850, the amount the pending
    // list must show later as "$17.850".
    FacturaDetalle table{.nombre = QStringLiteral("Mesa"), .cantidad = DteNumber::ofInteger(1),
                         .precio = DteNumber::ofInteger(15000)};
    FacturaDraft d{.detalle = {table}, .giro = QStringLiteral("Comercio"),
                   .razonSocial = QStringLiteral("Comercial Andes"), .rut = QStringLiteral("77654321-7")};
    return d;
  }
  // Two facturas of `draft` held pending (the terminal has no folios), then a lease of
  // factura folios on hand: the ids of the two rows.
  // "Retirar" asks first: the open question, answered with its "Retirar" (or "Cancelar").
  static void answerWithdrawal(bool withdraw) {
    // The assertions in this helper end the helper alone, not the test that called it, so callers
    // go on to check the rows themselves.
    ASSERT_TRUE(waitUntil([] {
      const auto open = ModalOverlay::openOverlays();
      return !open.isEmpty() && open.last()->objectName() == QLatin1String("WithdrawWaitingDialog");
    }));
    ModalOverlay* question = ModalOverlay::openOverlays().last();
    QPushButton* answer = nullptr;
    for (QPushButton* b : question->findChildren<QPushButton*>())
      if (b->text() == (withdraw ? QStringLiteral("Retirar") : QStringLiteral("Cancelar"))) answer = b;
    ASSERT_TRUE(answer);
    answer->click();
    // The dialog may be deleted once it closes, so it is watched through a QPointer. Either a null
    // pointer or its absence from the open overlays counts as closed.
    ASSERT_TRUE(waitUntil([question = QPointer<ModalOverlay>(question)] {
      return !question || !ModalOverlay::openOverlays().contains(question.data());
    }));
  }
  QStringList twoHeldThenFolios(const FacturaDraft& draft) {
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
      // Without a row id each call stores a new pending row, so two calls with the same draft give
      // two rows. The lease is added after the loop on purpose: with folios on hand the first call
      // would issue the factura instead of leaving it pending.
      const auto sent = settle(scope.read(facturaEmissionServiceProvider)->emitHeld(draft, std::nullopt));
      EXPECT_TRUE(sent.value && sent.value->rowId);
      if (sent.value && sent.value->rowId) ids << *sent.value->rowId;
    }
    addLease(QStringLiteral("f1"), 33, 1, 50);
    return ids;
  }
  // The program ends and starts again: every value is built anew over the same database
  // file and preferences, and the start waits for the session and the terminal.
  void restart() {
    scope.dispose();
    flushEvents();
    const auto terminal = settle(scope.read(deviceInfoProvider)->future());
    ASSERT_TRUE(terminal.value && *terminal.value);
    ASSERT_TRUE(waitUntil([this] { return scope.read(sessionProvider)->session().has_value(); }));
  }
  // Counts rows in any status, so an issued factura still counts while a withdrawn one, whose row
  // is deleted, does not.
  qint64 invoiceRows() { return number(QStringLiteral("SELECT count(*) FROM manual_invoices_local")); }
  // Every text a row of the pending list shows.
  static QString rowText(QWidget* row) {
    QStringList texts;
    for (QLabel* label : row->findChildren<QLabel*>()) texts << label->text();
    return texts.join(QLatin1Char('|'));
  }
};

TEST_F(ManualInvoiceEmissionTest, TheDraftIsSignedStoredAndReported) {
  signIn();
  enrol();
  configureEmitter();
  server.reply("/invoice.InvoiceService/CreateInvoice", invoice::CreateInvoiceResponse());
  // Folios 40 to 60 are on hand for type 33, so the first factura signed must take folio 40.
  addLease(QStringLiteral("f1"), 33, 40, 60);
  await(scope.read(db::appDatabaseProvider)->citiesDao().replaceAll({db::CitiesCompanion::insert("13101", "Santiago")}));

  QWidget window;
  window.resize(1024, 700);
  window.show();
  auto drafted = showManualInvoiceModal(&window, scope, kOrg);
  ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
  auto* modal = ModalOverlay::openOverlays().last()->findChild<ManualInvoiceModal*>();
  ASSERT_TRUE(modal);
  // The modal is opened here without the other fixture's open(), so the test waits for the city
  // list itself; the signed document's CiudadRecep depends on the list being loaded.
  ASSERT_TRUE(waitUntil([modal] { return modal->cityBox()->count() == 1; }));
  modal->onCustomerSelected(aromos());
  typeLine(modal->lineRows()[0], QStringLiteral("Asesoría"), QStringLiteral("2"), QStringLiteral("11900"),
           QStringLiteral("10"));
  modal->addLine();
  // The second line differs from the first in the ways that matter to the signer: a fractional
  // quantity, no discount and, below, exempt from tax.
  typeLine(modal->lineRows()[1], QStringLiteral("Traslado"), QStringLiteral("1.5"), QStringLiteral("1000"));
  modal->lineRows()[1]->exemptBox()->setChecked(true);
  modal->continueButton()->click();
  ASSERT_TRUE(waitUntil([&] { return drafted.isFinished(); }));
  ASSERT_TRUE(drafted.result());

  FacturaEmissionServiceImpl emission(context());
  const auto issued = settle(emission.emit(*drafted.result(), std::nullopt, true));
  // Two kinds of bad outcome are kept apart: failure means that the call broke off with an error,
  // while a false success is a regular answer that refuses the document and says why.
  ASSERT_FALSE(issued.failure) << issued.failure->message().toStdString();
  ASSERT_TRUE(issued.value->success) << issued.value->message.toStdString();
  EXPECT_EQ(issued.value->folio, 40);
  const QString xml = issued.value->dteXml.value_or(QString());
  // The RUT loses its points on the way, from 76.543.210-3 to 76543210-3, and the exempt line is
  // marked with an IndExe of 1.
  for (const char* part : {"<RUTRecep>76543210-3</RUTRecep>", "<CiudadRecep>Santiago</CiudadRecep>",
                           "<NmbItem>Traslado</NmbItem>", "<IndExe>1</IndExe>"})
    EXPECT_TRUE(xml.contains(QString::fromUtf8(part))) << part << "\n" << xml.toStdString();
  EXPECT_EQ(queryOne(QStringLiteral("SELECT status FROM manual_invoices_local")), QStringLiteral("issued"));
  // The two empty product ids survive as two entries, so the stored list still lines up with the
  // invoice's two lines.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT detalle_product_ids_json FROM manual_invoices_local")),
            QStringLiteral("[\"\",\"\"]"));
  ASSERT_EQ(server.callsTo("/invoice.InvoiceService/CreateInvoice").size(), 1u);

  // A reference row gives the referenced document's date, which the signed document
  // needs: without it the factura would be refused, and said so, rather than issued.
  FacturaDraft referenced = *drafted.result();
  referenced.referencias = {
      manualReferenceToReferencia({QStringLiteral("801"), QStringLiteral("77"), QString(), QDate(2026, 2, 20)})};
  const auto withReference = settle(emission.emit(referenced, std::nullopt, true));
  ASSERT_FALSE(withReference.failure) << withReference.failure->message().toStdString();
  ASSERT_TRUE(withReference.value->success) << withReference.value->message.toStdString();
  EXPECT_TRUE(withReference.value->dteXml.value_or(QString()).contains(QStringLiteral("<FchRef>2026-02-20</FchRef>")));

  // An invalid QDate gives a reference without a date. The service must answer this with a refusal
  // that names the missing date, not with an error.
  referenced.referencias = {manualReferenceToReferencia({QStringLiteral("801"), QStringLiteral("78"), QString(), {}})};
  const auto refused = settle(emission.emit(referenced, std::nullopt, true));
  ASSERT_FALSE(refused.failure);
  EXPECT_FALSE(refused.value->success);
  EXPECT_TRUE(refused.value->message.contains(QStringLiteral("fecha del documento referido")))
      << refused.value->message.toStdString();
}

// A manual factura the terminal cannot issue yet (no folios), retried and then given up
// by the cashier through the preview, by keyboard: one row at most, and none once
// cancelled, so nothing issues it after a restart with folios.
TEST_F(ManualInvoiceEmissionTest, ACancelledFacturaIsNeverIssuedLater) {
  const FacturaDraft draft = readyWithATable();
  // Counted after each send and again after the cancel: a retry must reuse the pending row, and
  // cancelling must delete it.
  auto rows = [this] { return number(QStringLiteral("SELECT count(*) FROM manual_invoices_local")); };

  QWidget window;
  window.resize(1024, 700);
  window.show();
  auto closed = showFacturaPreviewModal(&window, scope, draft);
  ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
  auto* preview = ModalOverlay::openOverlays().last()->findChild<FacturaPreviewModal*>();
  ASSERT_TRUE(preview);
  // Enter sends; each Enter after a failure retries the same document.
  for (int send = 0; send < 3; ++send) {
    // The last button of the footer both sends and retries, so the same key press drives all three
    // rounds.
    QTest::keyClick(preview->footerButtons().last(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return preview->status() == FacturaPreviewModal::Status::error; }));
    EXPECT_EQ(preview->outcomeBox()->text(),
              QStringLiteral("Sin folios disponibles offline para DTE 33.\n"
                             "La factura quedó pendiente: Reintentar la emite, Cancelar la retira."));
    EXPECT_EQ(rows(), 1) << "send " << send;
  }
  // While the preview holds it, the outbox leaves the row to the cashier.
  addLease(QStringLiteral("f1"), 33, 1, 50);
  // This must be the service instance that the scope shares with the preview. A separately built
  // one is used further down to stand for a new start. The cast is needed because the provider
  // hands out the interface, while processPending is called on the implementation.
  auto held = scope.read(facturaEmissionServiceProvider);
  ASSERT_FALSE(settle(static_cast<FacturaEmissionServiceImpl*>(held.get())->processPending()).failure);
  // Folios are now available and the outbox has run, so a row that is still pending shows that the
  // preview's hold kept it from being signed.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT status FROM manual_invoices_local")), QStringLiteral("pending"));

  preview->footerButton(QStringLiteral("Cancelar"))->click();
  ASSERT_TRUE(waitUntil([&] { return closed.isFinished(); }));
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(&window) != nullptr; }));
  EXPECT_EQ(SnackBar::current(&window)->text(), QStringLiteral("La factura no se emitió."));
  EXPECT_EQ(rows(), 0);

  // The program starts again with folios: nothing is left to issue.
  FacturaEmissionServiceImpl restarted(context());
  ASSERT_FALSE(settle(restarted.processPending()).failure);
  EXPECT_EQ(rows(), 0);
  // The lease still starts at folio 1, so neither the held row nor the cancelled one used up a
  // number.
  EXPECT_EQ(number(QStringLiteral("SELECT next_num FROM sii_folio_leases WHERE id = 'f1'")), 1);
  EXPECT_TRUE(server.callsTo("/invoice.InvoiceService/CreateInvoice").empty());
}

// A retry that succeeds issues the one row the first send wrote.
TEST_F(ManualInvoiceEmissionTest, ARetryIssuesTheRowOfTheFirstSend) {
  const FacturaDraft draft = readyWithATable();
  FacturaEmissionServiceImpl emission(context());
  const auto first = settle(emission.emitHeld(draft, std::nullopt));
  ASSERT_TRUE(first.value && !first.value->success && first.value->rowId);
  addLease(QStringLiteral("f1"), 33, 7, 50);
  // Passing the row id is what makes this a retry: the service works on the stored row instead of
  // adding a second one. The lease starts at 7, so the row ends up issued with folio 7.
  const auto retried = settle(emission.emitHeld(draft, first.value->rowId));
  ASSERT_TRUE(retried.value && retried.value->success) << retried.value->message.toStdString();
  EXPECT_EQ(retried.value->rowId, first.value->rowId);
  EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM manual_invoices_local")), 1);
  EXPECT_EQ(queryOne(QStringLiteral("SELECT id FROM manual_invoices_local WHERE status = 'issued' AND folio = 7")),
            *first.value->rowId);
  // Given up after it was issued: it stays, and the answer says so.
  const auto late = settle(emission.withdraw(*first.value->rowId));
  ASSERT_TRUE(late.value);
  EXPECT_FALSE(late.value->withdrawn);
  EXPECT_EQ(late.value->folio, 7);
  EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM manual_invoices_local")), 1);
}

// The program ends while a manual factura waits (the preview still open, as a power cut
// leaves it) and starts again with folios on hand: the start's outbox leaves it alone, the
// manual invoice shows it with its customer, amount and age, and only "Reintentar" issues it.
TEST_F(ManualInvoiceEmissionTest, APendingFacturaWaitsAcrossARestartUntilTheCashierRetries) {
  const FacturaDraft draft = readyWithATable();
  const auto sent = settle(scope.read(facturaEmissionServiceProvider)->emitHeld(draft, std::nullopt));
  ASSERT_TRUE(sent.value && !sent.value->success && sent.value->rowId);
  EXPECT_EQ(sent.value->message, QStringLiteral("Sin folios disponibles offline para DTE 33."));

  restart();
  // The folios arrive after the restart and before the outbox runs, so a lack of folios can't be
  // the reason why the factura stays pending.
  addLease(QStringLiteral("f1"), 33, 1, 50);
  ASSERT_FALSE(settle(scope.read(dteOutboxServiceProvider)->signPending()).failure);
  EXPECT_EQ(queryOne(QStringLiteral("SELECT status FROM manual_invoices_local")), QStringLiteral("pending"));
  EXPECT_EQ(number(QStringLiteral("SELECT next_num FROM sii_folio_leases WHERE id = 'f1'")), 1);

  QWidget window;
  window.resize(1024, 700);
  window.show();
  auto drafted = showManualInvoiceModal(&window, scope, kOrg);
  ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
  auto* modal = ModalOverlay::openOverlays().last()->findChild<ManualInvoiceModal*>();
  ASSERT_TRUE(modal);
  WaitingFacturasPanel* waiting = modal->waitingPanel();
  ASSERT_TRUE(waitUntil([&] { return waiting->isVisible() && waiting->rows().size() == 1; }));
  EXPECT_EQ(waiting->title()->text(), QStringLiteral("1 documento pendiente de emisión"));
  // The row must carry enough to recognise the factura without opening it: the receiver's name and
  // RUT, the total with tax (15000 × 1.19 = 17850), its age and the reason why it waits.
  const QString shown = rowText(waiting->rows().front());
  for (const char* part : {"Comercial Andes", "77654321-7", "$17.850", "recién", "Sin folios disponibles offline"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part << " in " << shown.toStdString();
  EXPECT_TRUE(server.callsTo("/invoice.InvoiceService/CreateInvoice").empty()) << "issued without the cashier";

  waiting->rowButton(*sent.value->rowId, QStringLiteral("Reintentar"))->click();
  ASSERT_TRUE(waitUntil([&] { return !waiting->isVisible(); }));
  // One query checks id, status and folio together. In SQLite joining with a NULL gives NULL, so a
  // row without a folio could not match the expected text.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT id || ':' || status || ':' || folio FROM manual_invoices_local")),
            *sent.value->rowId + QStringLiteral(":issued:1"));
  // Stored as issued first, then sent: the call may still be on its way.
  ASSERT_TRUE(waitUntil([&] { return !server.callsTo("/invoice.InvoiceService/CreateInvoice").empty(); }));
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(waiting) != nullptr; }));
  EXPECT_EQ(server.callsTo("/invoice.InvoiceService/CreateInvoice").size(), 1u);
  EXPECT_EQ(SnackBar::current(waiting)->text(), QStringLiteral("Factura Afecta folio 1 emitida y guardada."));
}

// "Retirar" on the selling screen's list removes the pending factura, gives back a folio it
// held (never signed, the last one handed out) and leaves nothing for a later start.
TEST_F(ManualInvoiceEmissionTest, WithdrawingAPendingFacturaLeavesNothingAndBurnsNoFolio) {
  const FacturaDraft draft = readyWithATable();
  for (const bool holdsFolio : {false, true}) {
    SCOPED_TRACE(holdsFolio ? "holding folio 1" : "without a folio");
    // The lease of the first pass has to go before the second factura is sent; with folios on hand
    // it would be issued at once and there would be nothing to withdraw.
    exec(QStringLiteral("DELETE FROM sii_folio_leases"));
    const auto sent = settle(scope.read(facturaEmissionServiceProvider)->emitHeld(draft, std::nullopt));
    ASSERT_TRUE(sent.value && sent.value->rowId);
    // The last argument is the lease's next number. In the pass that holds a folio it is 2, as if
    // folio 1 had already been handed out; otherwise it is 1.
    addLease(QStringLiteral("f1"), 33, 1, 50, holdsFolio ? 2 : 1);
    if (holdsFolio)  // a signing that ended with the program
      exec(QStringLiteral("UPDATE manual_invoices_local SET folio = 1 WHERE id = '%1'").arg(*sent.value->rowId));

    QWidget window;
    window.resize(1024, 700);
    window.show();
    auto* waiting = new WaitingFacturasPanel(scope, WaitingFacturasPlace::sellingScreen, &window);
    ASSERT_TRUE(waitUntil([&] { return waiting->rows().size() == 1; }));
    QPushButton* withdraw = waiting->rowButton(*sent.value->rowId, QStringLiteral("Retirar"));
    ASSERT_TRUE(withdraw);
    EXPECT_EQ(withdraw->focusPolicy(), Qt::NoFocus) << "the selling screen's keyboard stays in the code field";
    withdraw->click();
    // The question is answered with "Cancelar" first, so the test shows that asking alone removes
    // nothing and that the same button can ask again.
    answerWithdrawal(false);
    EXPECT_EQ(waiting->rows().size(), 1) << "\"Cancelar\" keeps it";
    EXPECT_EQ(invoiceRows(), 1);
    withdraw->click();
    answerWithdrawal(true);
    ASSERT_TRUE(waitUntil([&] { return waiting->rows().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return SnackBar::current(&window) != nullptr; }));
    EXPECT_EQ(SnackBar::current(&window)->text(), QStringLiteral("La factura no se emitió."));
    EXPECT_EQ(invoiceRows(), 0);
    // Both passes end with 1 for different reasons: without a folio the number never moved, and
    // with one the withdrawal puts it back from 2 to 1.
    EXPECT_EQ(number(QStringLiteral("SELECT next_num FROM sii_folio_leases WHERE id = 'f1'")), 1);
  }
  restart();
  ASSERT_FALSE(settle(scope.read(dteOutboxServiceProvider)->signPending()).failure);
  EXPECT_EQ(invoiceRows(), 0);
  EXPECT_TRUE(server.callsTo("/invoice.InvoiceService/CreateInvoice").empty());
}

// A double click on a pending factura's "Reintentar" (or "Retirar") acts on one row: the
// first press issues its row, the row goes, the next row's button moves under the
// pointer, and the second press of the double click, which Qt gives to that button, does
// nothing. A press while the row's retry runs does nothing either.
TEST_F(ManualInvoiceEmissionTest, ADoubleClickOnAPendingFacturaActsOnOneRow) {
  const FacturaDraft draft = readyWithATable();
  for (const QString& label : {QStringLiteral("Reintentar"), QStringLiteral("Retirar")}) {
    SCOPED_TRACE(label.toStdString());
    exec(QStringLiteral("DELETE FROM manual_invoices_local"));
    exec(QStringLiteral("DELETE FROM sii_folio_leases"));
    const QStringList ids = twoHeldThenFolios(draft);
    ASSERT_EQ(ids.size(), 2);
    // The server's record of calls grows across both passes, so sends are counted as a difference
    // from this value.
    const auto issuedBefore = server.callsTo("/invoice.InvoiceService/CreateInvoice").size();

    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* waiting = new WaitingFacturasPanel(scope, WaitingFacturasPlace::sellingScreen, &window);
    column->addWidget(waiting);
    // The stretch keeps the list at the top of the window. When the first row goes, the second
    // moves up into its place, which is what the test needs.
    column->addStretch(1);
    window.resize(1024, 900);  // tall enough for the list to show its rows
    window.show();
    ASSERT_TRUE(waitUntil([&] { return waiting->rows().size() == 2; }));
    ASSERT_FALSE(waiting->isFolded());
    flushEvents();
    QPushButton* first = waiting->rowButton(ids[0], label);
    ASSERT_TRUE(first);
    // The point is kept in the window's coordinates, so it stays put while the rows move beneath
    // it.
    const QPoint spot = first->mapTo(&window, first->rect().center());
    QTest::mouseClick(first, Qt::LeftButton);
    if (label == QLatin1String("Retirar")) answerWithdrawal(true);
    ASSERT_TRUE(waitUntil([&] { return waiting->rows().size() == 1; }));
    flushEvents();
    QWidget* under = window.childAt(spot);
    ASSERT_EQ(under, waiting->rowButton(ids[1], label)) << "the next row's button moved under the pointer";
    QTest::mouseDClick(under, Qt::LeftButton, {}, under->mapFrom(&window, spot));
    QTest::mouseRelease(under, Qt::LeftButton, {}, under->mapFrom(&window, spot));
    EXPECT_FALSE(waiting->running(ids[1])) << "the second press started nothing";
    flushEvents();
    // A withdrawal deletes its row and leaves one; a retry keeps its row as issued, so two remain.
    // In both cases exactly one is still pending, as the next check confirms.
    EXPECT_EQ(invoiceRows(), label == QLatin1String("Retirar") ? 1 : 2);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM manual_invoices_local WHERE status = 'pending'")), 1);
    EXPECT_EQ(waiting->rows().size(), 1);
    const auto nextFolio = [&] { return number(QStringLiteral("SELECT next_num FROM sii_folio_leases WHERE id = 'f1'")); };
    if (label == QLatin1String("Reintentar")) {
      EXPECT_EQ(nextFolio(), 2) << "one folio taken";
      // Two presses while the retry runs: one retry, one more folio, one more report.
      QPushButton* again = waiting->rowButton(ids[1], label);
      ASSERT_TRUE(again);
      again->click();
      // The retry is still running when the second click arrives, so that click meets a busy row
      // and must be ignored. The lease would otherwise move past 3.
      EXPECT_TRUE(waiting->running(ids[1]));
      again->click();
      ASSERT_TRUE(waitUntil([&] { return waiting->rows().isEmpty() && !waiting->running(ids[1]); }));
      EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM manual_invoices_local WHERE status = 'issued'")), 2);
      EXPECT_EQ(nextFolio(), 3);
      // First the calls that are due are awaited, then the events are flushed and the exact number
      // is checked, so an extra call has a chance to show up.
      ASSERT_TRUE(waitUntil([&] { return server.callsTo("/invoice.InvoiceService/CreateInvoice").size() >= issuedBefore + 2; }));
      flushEvents();
      EXPECT_EQ(server.callsTo("/invoice.InvoiceService/CreateInvoice").size(), issuedBefore + 2);
    }
  }
}

// "Reintentar" and "Retirar" in the manual invoice leave the keyboard where the user was:
// on the same button of the row now in place of the one that went, and, once none is left,
// on the form that follows the list; the view does not move.
TEST_F(ManualInvoiceEmissionTest, TheKeyboardAndTheViewStayWhereTheUserWasAfterARetryOrAWithdrawal) {
  ButtonKeys::install();  // as the program runs: the focus rules come with it
  const FacturaDraft draft = readyWithATable();
  const QStringList ids = twoHeldThenFolios(draft);
  ASSERT_EQ(ids.size(), 2);

  QWidget window;
  window.resize(1024, 700);
  window.show();
  window.activateWindow();
  auto drafted = showManualInvoiceModal(&window, scope, kOrg);
  ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
  auto* modal = ModalOverlay::openOverlays().last()->findChild<ManualInvoiceModal*>();
  ASSERT_TRUE(modal);
  WaitingFacturasPanel* waiting = modal->waitingPanel();
  ASSERT_TRUE(waitUntil([&] { return waiting->isVisible() && waiting->rows().size() == 2; }));
  flushEvents();
  QScrollBar* view = modal->scrollArea()->verticalScrollBar();
  // The form must be able to scroll beyond 40; otherwise the bar would cut the value set below,
  // and the view would have less room to move.
  ASSERT_GT(view->maximum(), 40);
  view->setValue(40);  // scrolled a little: the rows' buttons still show
  flushEvents();
  const int at = view->value();

  QTest::mouseClick(waiting->rowButton(ids[0], QStringLiteral("Reintentar")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return waiting->rows().size() == 1; }));
  flushEvents();
  // The row that was pressed is gone, so the focus must go to the same action on the row that took
  // its place, ready for the next key.
  EXPECT_EQ(QApplication::focusWidget(), waiting->rowButton(ids[1], QStringLiteral("Reintentar")));
  EXPECT_EQ(view->value(), at);

  QTest::mouseClick(waiting->rowButton(ids[1], QStringLiteral("Retirar")), Qt::LeftButton);
  answerWithdrawal(true);
  ASSERT_TRUE(waitUntil([&] { return waiting->rows().isEmpty(); }));
  // The dialog takes the keyboard back from its question, as the window manager gives it.
  QApplication::setActiveWindow(modal->window());
  flushEvents();
  QWidget* focused = QApplication::focusWidget();
  ASSERT_TRUE(focused);
  // The customer field passes its focus to a widget inside it, so either the field or one of its
  // descendants is accepted.
  EXPECT_TRUE(focused == modal->customerField() || modal->customerField()->isAncestorOf(focused))
      << focused->metaObject()->className() << " " << focused->objectName().toStdString();
  // The list has disappeared from above the form by now, and the scroll position must still be the
  // one the user had.
  EXPECT_EQ(view->value(), at);
}

// Two presses meant for one pending row act once, though the second comes past the
// double-click time: two clicks 0.6 s apart at the same spot (the first row went and the
// next row's button moved there), and Enter Enter 150 ms apart in the manual invoice (the
// keyboard moved on to the next row's button). "Retirar" asks first; the second press does
// not answer its question, nor withdraw the next row.
TEST_F(ManualInvoiceEmissionTest, TwoPressesMeantForOneRowIssueOrWithdrawOne) {
  ButtonKeys::install();
  // The guard against repeated presses reads this clock, which moves when the test advances it.
  // The gaps of 600 and 150 ms are therefore exact, however slowly the test itself runs.
  auto intentClock = std::make_shared<FakeClock>();
  setIntentClock(intentClock);
  // The destructor puts the normal clock back even when a fatal assertion leaves the test early;
  // the setting is global, so later tests would otherwise run on a stopped clock.
  struct Forget {
    ~Forget() { setIntentClock(nullptr); }
  } forget;
  const FacturaDraft draft = readyWithATable();
  const auto pendingRows = [&] {
    return number(QStringLiteral("SELECT count(*) FROM manual_invoices_local WHERE status = 'pending'"));
  };
  const auto issued = [&] { return server.callsTo("/invoice.InvoiceService/CreateInvoice").size(); };
  // A press where the pointer is, on what is there now (a question laid over the window
  // takes it), as the window system delivers it.
  const auto clickAt = [](QWidget* window, QPoint global) {
    QWidget* top = ModalOverlay::openOverlays().isEmpty() ? window : ModalOverlay::openOverlays().last();
    QWidget* target = top->childAt(top->mapFromGlobal(global));
    if (!target) target = top;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
  };
  // Each pass needs two new pending rows and an unused lease. The leases are deleted before the
  // drafts are sent, because folios on hand would issue them at once.
  const auto reset = [&] {
    exec(QStringLiteral("DELETE FROM manual_invoices_local"));
    exec(QStringLiteral("DELETE FROM sii_folio_leases"));
    return twoHeldThenFolios(draft);
  };

  for (const QString& label : {QStringLiteral("Reintentar"), QStringLiteral("Retirar")}) {
    SCOPED_TRACE(label.toStdString() + " clicked twice 0.6 s apart");
    const QStringList ids = reset();
    ASSERT_EQ(ids.size(), 2);
    const auto issuedBefore = issued();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* waiting = new WaitingFacturasPanel(scope, WaitingFacturasPlace::sellingScreen, &window);
    column->addWidget(waiting);
    column->addStretch(1);
    window.resize(1024, 900);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return waiting->rows().size() == 2; }));
    flushEvents();
    // The settle time passes before the first press, so it counts as a new intent and is not taken
    // for a repeat of a press from the pass before.
    intentClock->advance(kIntentSettleMs);
    QPushButton* first = waiting->rowButton(ids[0], label);
    ASSERT_TRUE(first);
    // The point is kept in screen coordinates because the second press may belong to another
    // widget tree, the question's overlay, and is mapped to whichever is on top.
    const QPoint spot = first->mapToGlobal(first->rect().center());
    clickAt(&window, spot);
    if (label == QLatin1String("Reintentar")) {
      ASSERT_TRUE(waitUntil([&] { return waiting->rows().size() == 1; }));
      flushEvents();
      ASSERT_EQ(window.childAt(window.mapFromGlobal(spot)), waiting->rowButton(ids[1], label))
          << "the next row's button moved under the pointer";
    }
    intentClock->advance(600);
    clickAt(&window, spot);
    flushEvents();
    if (label == QLatin1String("Retirar")) {
      // On the selling screen the question is the single overlay. It must still be open: the
      // second click, 600 ms later, neither confirmed nor cancelled it.
      ASSERT_EQ(ModalOverlay::openOverlays().size(), 1) << "the second click left the question to be read";
      // The answer is accepted once the settle time has passed since the question appeared; before
      // that, a press is treated as part of the earlier intent.
      intentClock->advance(kIntentSettleMs);
      answerWithdrawal(true);
      ASSERT_TRUE(waitUntil([&] { return waiting->rows().size() == 1; }));
      EXPECT_EQ(invoiceRows(), 1);
    } else {
      // The first press's factura is signed and sent off the UI thread: its call may still
      // be on its way; a second one would come with it.
      EXPECT_TRUE(waitUntil([&] { return issued() > issuedBefore; }));
      flushEvents();
      EXPECT_EQ(issued(), issuedBefore + 1);
    }
    flushEvents();
    EXPECT_EQ(pendingRows(), 1);
    EXPECT_EQ(waiting->rows().size(), 1);
    EXPECT_FALSE(waiting->running(ids[1]));
  }

  for (const QString& label : {QStringLiteral("Reintentar"), QStringLiteral("Retirar")}) {
    SCOPED_TRACE(label.toStdString() + " by Enter Enter 150 ms apart");
    const QStringList ids = reset();
    ASSERT_EQ(ids.size(), 2);
    const auto issuedBefore = issued();
    QWidget window;
    window.resize(1024, 700);
    window.show();
    window.activateWindow();
    auto drafted = showManualInvoiceModal(&window, scope, kOrg);
    ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
    ModalOverlay* dialog = ModalOverlay::openOverlays().last();
    auto* modal = dialog->findChild<ManualInvoiceModal*>();
    ASSERT_TRUE(modal);
    WaitingFacturasPanel* waiting = modal->waitingPanel();
    ASSERT_TRUE(waitUntil([&] { return waiting->isVisible() && waiting->rows().size() == 2; }));
    flushEvents();
    intentClock->advance(kIntentSettleMs);
    QPushButton* first = waiting->rowButton(ids[0], label);
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return first->hasFocus(); }));
    QTest::keyClick(first, Qt::Key_Return);
    if (label == QLatin1String("Reintentar")) {
      ASSERT_TRUE(waitUntil([&] { return waiting->rows().size() == 1; }));
      flushEvents();
      ASSERT_EQ(QApplication::focusWidget(), waiting->rowButton(ids[1], label)) << "the keyboard moved to the next row";
    } else {
      ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().size() == 2; }));
      // In a test no window manager hands the focus to the new dialog, so it is activated by hand.
      // The next press must go to the question, as it would for a user.
      QApplication::setActiveWindow(ModalOverlay::openOverlays().last());
      ASSERT_TRUE(waitUntil([&] {
        QWidget* f = QApplication::focusWidget();
        return f && f->window() == ModalOverlay::openOverlays().last();
      }));
      // The focus rests on "Cancelar", so a stray Enter would at worst keep the factura. The test
      // is stricter: that Enter must not close the question at all.
      EXPECT_EQ(qobject_cast<QPushButton*>(QApplication::focusWidget())->text(), QStringLiteral("Cancelar"));
    }
    intentClock->advance(150);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    flushEvents();
    if (label == QLatin1String("Retirar")) {
      // Here two overlays are expected, the manual invoice and the question above it, against one
      // in the selling screen's pass.
      ASSERT_EQ(ModalOverlay::openOverlays().size(), 2) << "the second Enter did not answer the question";
      intentClock->advance(kIntentSettleMs);
      answerWithdrawal(true);
      ASSERT_TRUE(waitUntil([&] { return waiting->rows().size() == 1; }));
      EXPECT_EQ(invoiceRows(), 1);
    } else {
      // The first press's factura is signed and sent off the UI thread: its call may still
      // be on its way; a second one would come with it.
      EXPECT_TRUE(waitUntil([&] { return issued() > issuedBefore; }));
      flushEvents();
      EXPECT_EQ(issued(), issuedBefore + 1);
    }
    flushEvents();
    EXPECT_EQ(pendingRows(), 1);
    EXPECT_EQ(waiting->rows().size(), 1);
    // The dialog is closed before its window goes out of scope, so the next pass finds an empty
    // list of overlays and waits for its own.
    dialog->dismiss();
    flushEvents();
  }
}

// A new terminal, online, with no factura folios: "Enviar" asks the server for a block and
// issues the factura at once.
TEST_F(ManualInvoiceEmissionTest, AFreshTerminalOnlineIssuesAManualFactura) {
  const FacturaDraft draft = readyWithATable();
  // These two answers replace the failures set by readyWithATable: the server knows of no lease
  // for this terminal, and it grants folios when asked. The block from 301 to 400 holds 400 - 301
  // + 1 = 100 folios, as many as the request is checked to ask for.
  server.reply("/sii.SiiService/ListDeviceLeases", sii::ListDeviceLeasesResponse());
  answerLeaseFolios(301, 400, cafB64(33, 301, 400).toStdString());

  QWidget window;
  window.resize(1024, 700);
  window.show();
  auto closed = showFacturaPreviewModal(&window, scope, draft);
  ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
  auto* preview = ModalOverlay::openOverlays().last()->findChild<FacturaPreviewModal*>();
  ASSERT_TRUE(preview);
  QTest::keyClick(preview->footerButtons().last(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return preview->status() != FacturaPreviewModal::Status::sending; }));
  // The outcome's text is printed on a mismatch, so a failed send shows its reason in the test's
  // log.
  ASSERT_EQ(preview->status(), FacturaPreviewModal::Status::success) << preview->outcomeBox()->text().toStdString();
  EXPECT_EQ(preview->outcomeBox()->text(), QStringLiteral("✓ Factura Afecta folio 301 emitida y guardada."));
  const auto asked = server.callsTo("/sii.SiiService/LeaseFolios");
  // A single request must do: the block it brings serves this factura, with no second request for
  // the same send.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.front().request<sii::LeaseFoliosRequest>().dte_code(), 33);
  EXPECT_EQ(asked.front().request<sii::LeaseFoliosRequest>().want_count(), 100);
  // The row is issued with the block's first folio and already marked as reported, so the server
  // has been told by the time the preview shows success. The lease then stands at 302.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT status || ':' || folio || ':' || reported FROM manual_invoices_local")),
            QStringLiteral("issued:301:1"));
  EXPECT_EQ(number(QStringLiteral("SELECT next_num FROM sii_folio_leases WHERE id = 'new-301'")), 302);
}

}  // namespace
}  // namespace morvia::test
