// The checkout view over real parts, offscreen: keys, focus, the charge button, bills,
// change, the large-change question, factura checks, and closing around a charge.
#include "core/widgets/clp_price_field.h"
#include "checkout_fixture.h"
#include "core/widgets/customer_sale_field.h"
#include "core/widgets/modal_overlay.h"
#include "features/pos/presentation/checkout/checkout_dialog.h"
#include "features/pos/presentation/checkout/checkout_totals.h"
#include "features/pos/presentation/checkout/checkout_views.h"
#include "features/pos/presentation/widgets/pos_input_bar.h"

#include <QtCore/QPromise>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

namespace morvia {
namespace {

// Charges that wait until the test answers them.
struct PendingCharges {
  // One promise per charge, in the order they were started, so its size also tells how many
  // charges the dialog has made. Shared pointers keep a promise alive until the test answers it.
  QList<std::shared_ptr<QPromise<ChargeAttempt>>> calls;
  // Stands in for the real charge: it hands back a future that is running but has no result, so
  // the dialog stays busy until the test calls answer or fail.
  Future<ChargeAttempt> operator()() {
    auto promise = std::make_shared<QPromise<ChargeAttempt>>();
    promise->start();
    calls.append(promise);
    return promise->future();
  }
  // Ends the latest charge. There must be at least one, as last() may not be called on an empty
  // list.
  void answer(ChargeAttempt attempt) {
    calls.last()->addResult(std::move(attempt));
    calls.last()->finish();
  }
  template <class E>
  void fail(const E& error) {
    // The exception is kept in the future and thrown again where the result is asked for, just as
    // when a real charge throws.
    calls.last()->setException(std::make_exception_ptr(error));
    calls.last()->finish();
  }
};

// A sale that was saved and printed. Amounts in the state are in cents of a peso, so $1.000 is
// written 100000.
SubmitResult completed(int64_t change = 0) {
  SubmitResult r;
  r.ok = true;
  r.saleId = QStringLiteral("s1");
  r.printOutcome = PrintOutcome::printed;
  r.changeCents = change;
  return r;
}

// Opens the checkout over the fixture's window with charges that the test answers by hand, and has
// helpers that type and press as a cashier would.
class CheckoutDialogTest : public test::CheckoutViewTest {
 protected:
  // Opens the modal form with the entry and returns its view.
  CheckoutDialog* openModal(const CheckoutEntry& entry = {}) {
    // The charge is called through `this`, so it lands in the list the test looks at. The future
    // is kept because it finishes when the dialog closes: with the sale's result, or empty when
    // nothing was sold.
    result = showCheckoutDialog(window.get(), CheckoutDialogDeps::from(scope), entry, [this] { return charges(); });
    settle(6);
    CheckoutDialog* view = openDialogView();
    // Not an ASSERT, which GoogleTest allows only in functions that return nothing; a null view is
    // returned to the caller.
    EXPECT_NE(view, nullptr);
    return view;
  }
  static QString errorOf(CheckoutDialog* view) { return view->errorText(); }
  // Enter on a focused button presses it with the kit's short press animation: wait for
  // the release that clicks it.
  void enter(QPushButton* button) {
    QTest::keyClick(button, Qt::Key_Return);
    test::waitUntil([button] { return !button->isDown(); }, 2000);
    settle();
  }
  void typeAmount(CheckoutDialog* view, const QString& digits) {
    // Cleared first so that the digits replace the amount already in the field instead of joining
    // it.
    view->amountEdit()->clear();
    view->amountEdit()->setFocus();
    QTest::keyClicks(view->amountEdit(), digits);
  }
  static QLabel* labelWithText(QWidget* root, const QString& text) {
    // Asks about visibility within `root`, so labels hidden inside the view are passed over
    // whatever the state of the window.
    for (QLabel* label : root->findChildren<QLabel*>())
      if (label->isVisibleTo(root) && label->text() == text) return label;
    return nullptr;
  }

  PendingCharges charges;
  QFuture<std::optional<SubmitResult>> result;
};

TEST_F(CheckoutDialogTest, DefaultEntryFocusesChargeAndEnterChargesTheWholeTotalInExactCash) {
  addToCart(1250000);
  CheckoutDialog* view = openModal();
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->chargeButton()->hasFocus());
  EXPECT_EQ(view->chargeButton()->text(), QStringLiteral("Cobrar $12.500"));

  enter(view->chargeButton());
  ASSERT_EQ(charges.calls.size(), 1);
  // The payment is already committed while the charge is unanswered, so a charge that fails finds
  // it still there.
  ASSERT_EQ(checkout().state().committed.size(), 1);
  EXPECT_EQ(checkout().state().committed[0].kindCode, QStringLiteral("cash"));
  EXPECT_EQ(checkout().state().committed[0].appliedCents, 1250000);
  EXPECT_TRUE(view->isBusy());
  EXPECT_EQ(view->chargeButton()->text(), QStringLiteral("Procesando…"));

  // The answer ends the charge, closes the dialog and finishes its future with the same result.
  charges.answer(ChargeAttempt{completed(), std::nullopt});
  ASSERT_TRUE(test::waitUntil([&] { return result.isFinished(); }));
  ASSERT_TRUE(result.result().has_value());
  EXPECT_EQ(result.result()->saleId, QStringLiteral("s1"));
}

TEST_F(CheckoutDialogTest, APriceWithCentsIsChargedAsTheWholePesosShown) {
  // A server's price of $12.345,50: the line, and so the sale, is $12.345, which the
  // cash field, "Exacto" and the payment all hold.
  addToCart(1234550);
  CheckoutDialog* view = openModal();
  // F2 chooses cash and fills the field with the total, here 1234550 cents cut to 12345 pesos.
  QTest::keyClick(view->chargeButton(), Qt::Key_F2);
  settle();
  EXPECT_EQ(view->amountEdit()->text(), QStringLiteral("12.345"));
  EXPECT_TRUE(view->amountEdit()->hasFocus()) << "cash takes the amount received";
  auto* bills = view->findChild<Denominations*>();
  ASSERT_TRUE(bills && bills->isVisible());
  // "Exacto" is the amount the field holds.
  EXPECT_EQ(bills->chips()[0]->text(), QStringLiteral("Exacto"));
  EXPECT_TRUE(bills->chips()[0]->isChecked());
  // The chip keeps its amount in pesos, unlike the payments, which are in cents.
  EXPECT_EQ(bills->chips()[0]->property("pesos").toLongLong(), 12345);

  QTest::keyClick(view->amountEdit(), Qt::Key_Return);
  settle();
  ASSERT_EQ(charges.calls.size(), 1);
  // 12345 pesos times 100. The 50 cents of the price are not owed, so there is no change to give
  // either.
  EXPECT_EQ(checkout().state().committed[0].appliedCents, 1234500);
  EXPECT_EQ(checkout().state().committed[0].changeCents, 0);
}

TEST_F(CheckoutDialogTest, ChangeBoxAndBillChipsFollowTheAmountReceived) {
  addToCart(1234500);
  CheckoutDialog* view = openModal(CheckoutEntry{.cash = true});
  auto* change = view->findChild<ChangeBox*>();
  ASSERT_TRUE(change);
  // The field starts at the exact total, which leaves no change to show.
  EXPECT_FALSE(change->isVisible());

  typeAmount(view, QStringLiteral("20000"));
  EXPECT_EQ(view->amountEdit()->text(), QStringLiteral("20.000"));
  EXPECT_TRUE(change->isVisible());
  // 20.000 less 12.345.
  EXPECT_EQ(change->amountText(), QStringLiteral("$7.655"));

  auto* bills = view->findChild<Denominations*>();
  QStringList labels;
  // A star marks the checked chip, so one comparison covers both which chips are offered and which
  // one is chosen.
  for (auto* chip : bills->chips()) labels << chip->text() + (chip->isChecked() ? "*" : "");
  EXPECT_EQ(labels, (QStringList{"Exacto", "$20.000*"}));

  // "Exacto" writes the total back into the field, and as nothing is left over the change box goes
  // away.
  QTest::mouseClick(bills->chips()[0], Qt::LeftButton);
  EXPECT_EQ(view->amountEdit()->text(), QStringLiteral("12.345"));
  EXPECT_FALSE(change->isVisible());
  EXPECT_TRUE(bills->chips()[0]->isChecked());
  // Eight digits are refused: the field keeps them as typed, with its message, and is
  // no amount.
  typeAmount(view, QStringLiteral("12345678"));
  EXPECT_EQ(view->amountEdit()->text(), QStringLiteral("12.345.678"));
  ClpPriceField* amountField = nullptr;
  // Walks up from the line edit to the price field around it. qobject_cast gives null for parents
  // of other types, so the loop stops at the first match or at the top.
  for (QObject* up = view->amountEdit(); up && !amountField; up = up->parent()) amountField = qobject_cast<ClpPriceField*>(up);
  ASSERT_NE(amountField, nullptr);
  EXPECT_EQ(amountField->amount(), std::nullopt);
  EXPECT_FALSE(amountField->errorText().isEmpty());
}

TEST_F(CheckoutDialogTest, TotalAmountAndChangeAreInSightTogetherOnEveryWindow) {
  // In whole pesos the lines are 12.345 + 3.490 + 890 = 16.725. The card takes 5.000, which leaves
  // 11.725, and 20.000 in cash gives 8.275 of change.
  addToCart(1234550, "p1");
  addToCart(349000, "p2");
  addToCart(89000, "p3");
  for (const QSize size : {QSize(1024, 700), QSize(1280, 800), QSize(1440, 900)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    window->resize(size);
    settle();
    // Payments outlive the dialog, so those of the last window size must go before the next one
    // opens.
    checkout().reset();
    CheckoutDialog* view = openModal();
    ASSERT_TRUE(view);
    // A card paid part of it; the rest in cash, with change.
    view->selectByCode(QStringLiteral("card_debit"));
    settle();
    view->findChild<AppliedRow*>()->partialButton()->click();
    settle();
    typeAmount(view, QStringLiteral("5000"));
    // Adds the card's part without charging, as it does not cover the sale.
    view->primaryAction();
    settle();
    view->selectCash();
    settle();
    typeAmount(view, QStringLiteral("20000"));
    settle();
    // The card is committed and the cash is only typed: the moment when total, amount and change
    // must be seen together.
    ASSERT_EQ(checkout().state().committed.size(), 1);

    auto* scroll = view->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Measured against the viewport because a widget scrolled out of sight still counts as visible
    // for Qt, so isVisible alone would not notice it.
    const QRect shown = scroll->viewport()->rect();
    for (QWidget* part : std::initializer_list<QWidget*>{view->findChild<CheckoutTotalPlate*>(),
                                                          view->findChild<AmountField*>(),
                                                          view->findChild<ChangeBox*>()}) {
      ASSERT_TRUE(part && part->isVisible());
      // The corner is moved into the viewport's coordinates, where a top below 0 or a bottom past
      // the height means the part is cut off.
      const QRect at(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
      EXPECT_TRUE(shown.contains(at)) << part->metaObject()->className() << " at y " << at.top() << ".." << at.bottom()
                                      << " of " << shown.height();
    }
    EXPECT_TRUE(view->amountEdit()->hasFocus());
    // Removes the dialog outright, so the next size starts with no overlay open.
    for (ModalOverlay* overlay : ModalOverlay::openOverlays()) delete overlay;
    settle();
  }
}

TEST_F(CheckoutDialogTest, ChargeButtonLabelFollowsItsPrecedence) {
  addToCart(1000000);
  CheckoutDialog* view = openModal();
  EXPECT_EQ(view->chargeButton()->text(), QStringLiteral("Cobrar $10.000"));

  // A partial payment of a kind without change.
  QTest::keyClick(view->chargeButton(), Qt::Key_F3);
  settle();
  auto* applied = view->findChild<AppliedRow*>();
  ASSERT_TRUE(applied && applied->isVisible());
  // A kind without change asks for no amount at first; the row states what will be applied, and
  // the button beside it opens the field for a part.
  EXPECT_EQ(applied->text(), QStringLiteral("Se aplicará $10.000"));
  QTest::mouseClick(applied->partialButton(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(view->amountEdit()->isVisible());
  EXPECT_TRUE(view->amountEdit()->hasFocus());
  QTest::keyClicks(view->amountEdit(), QStringLiteral("10000"));
  EXPECT_EQ(view->chargeButton()->text(), QStringLiteral("Cobrar $10.000")) << "the whole rest is not partial";
  typeAmount(view, QStringLiteral("4000"));
  // 4.000 of 10.000 leaves a rest, so pressing the button adds a payment and does not charge.
  EXPECT_EQ(view->chargeButton()->text(), QStringLiteral("Agregar y continuar"));

  // Obtaining folios comes before the other labels and blocks the button. When it ends, the label
  // is worked out again from the amount still in the field.
  checkout().setObtainingFolios(true);
  EXPECT_EQ(view->chargeButton()->text(), QStringLiteral("Obteniendo folios…"));
  EXPECT_FALSE(view->chargeButton()->isEnabled());
  checkout().setObtainingFolios(false);
  EXPECT_EQ(view->chargeButton()->text(), QStringLiteral("Agregar y continuar"));

  // Enter accepts the part; the section asks for the rest and the charge button has the keys.
  QTest::keyClick(view->amountEdit(), Qt::Key_Return);
  settle();
  EXPECT_EQ(charges.calls.size(), 0);
  ASSERT_EQ(checkout().state().committed.size(), 1);
  EXPECT_EQ(checkout().state().committed[0].appliedCents, 400000);
  EXPECT_TRUE(labelWithText(view, QStringLiteral("RESTO CON")));
  EXPECT_TRUE(view->chargeButton()->hasFocus());
  // The label gives the whole sale, not the 6.000 that are left.
  EXPECT_EQ(view->chargeButton()->text(), QStringLiteral("Cobrar $10.000"));
}

TEST_F(CheckoutDialogTest, ABlankRequiredReferenceIsRefusedAboveTheButton) {
  addToCart(500000);
  CheckoutDialog* view = openModal(CheckoutEntry{.kindCode = QStringLiteral("transfer"), .keyLabel = "F5"});
  EXPECT_TRUE(view->referenceEdit()->isVisible());
  EXPECT_TRUE(view->referenceEdit()->hasFocus());
  // Spaces alone do not count as a reference, so the check has to look past an empty field.
  QTest::keyClicks(view->referenceEdit(), QStringLiteral("   "));
  QTest::keyClick(view->referenceEdit(), Qt::Key_Return);
  settle();
  EXPECT_EQ(errorOf(view), QStringLiteral("Ingresa la referencia para Transferencia."));
  EXPECT_TRUE(checkout().state().committed.isEmpty());
  EXPECT_EQ(charges.calls.size(), 0);
}

TEST_F(CheckoutDialogTest, KeysReportKindsThatAreMissing) {
  // With debit as the only kind, the keys for cash, F4 and the other kinds have nothing to choose.
  // Each has to say so instead of doing nothing.
  seedKinds({db::PaymentKindsCompanion{.code = "card_debit", .label = "Débito"}});
  addToCart(500000);
  CheckoutDialog* view = openModal();
  struct Case {
    Qt::Key key;
    const char* message;
  };
  for (const Case c : {Case{Qt::Key_F2, "No hay un medio de pago en efectivo configurado."},
                       Case{Qt::Key_F4, "El medio de pago de F4 no está habilitado."},
                       Case{Qt::Key_F6, "No hay otros medios de pago habilitados."}}) {
    QTest::keyClick(view->chargeButton(), c.key);
    settle();
    EXPECT_EQ(errorOf(view), QString::fromUtf8(c.message));
  }
  // Asked for by code and not by a key, so the message names no key.
  view->selectByCode(QStringLiteral("gift"));
  EXPECT_EQ(errorOf(view), QStringLiteral("Ese medio de pago no está habilitado."));
  // Charging without a kind needs the exact-cash kind too.
  enter(view->chargeButton());
  EXPECT_EQ(errorOf(view), QStringLiteral("No hay un medio de pago en efectivo configurado."));
  EXPECT_EQ(charges.calls.size(), 0);
}

TEST_F(CheckoutDialogTest, F8CyclesTheDocumentAndAFacturaNeedsACustomerOnceCovered) {
  addToCart(1000000);
  CheckoutDialog* view = openModal();
  // Two presses lead through boletaManual to factura; from there one more goes round to
  // boletaAfecta, as the next test shows.
  QTest::keyClick(view->chargeButton(), Qt::Key_F8);
  EXPECT_EQ(checkout().state().docType, SaleDocType::boletaManual);
  QTest::keyClick(view->chargeButton(), Qt::Key_F8);
  EXPECT_EQ(checkout().state().docType, SaleDocType::factura);
  EXPECT_TRUE(view->customerField()->isRequired());

  // A partial payment is not refused for the missing customer.
  view->selectByCode(QStringLiteral("card_debit"));
  settle();
  QTest::mouseClick(view->findChild<AppliedRow*>()->partialButton(), Qt::LeftButton);
  typeAmount(view, QStringLiteral("3000"));
  QTest::keyClick(view->amountEdit(), Qt::Key_Return);
  settle();
  EXPECT_EQ(errorOf(view), QString());
  // Covering the rest is.
  enter(view->chargeButton());
  EXPECT_EQ(errorOf(view), QStringLiteral("Selecciona un cliente para emitir la factura."));
  // The 3.000 by card and the 7.000 the button added in exact cash. The customer is checked after
  // the payment is committed, so trying again needs no new payment.
  EXPECT_EQ(checkout().state().committed.size(), 2) << "the payments stay committed";
  EXPECT_EQ(charges.calls.size(), 0);

  // A customer whose RUT has a wrong check digit is refused, with the field's message.
  CustomerEntity wrong = test::customer("c0");
  // The right check digit is 1: the eight ones times the weights 2 to 7, then 2 and 3, add up to
  // 32; 32 mod 11 is 10, and 11 - 10 = 1.
  wrong.rut = QStringLiteral("11.111.111-2");
  checkout().setCustomer(wrong);
  settle();
  EXPECT_EQ(view->customerField()->messages(), QStringList{QString::fromUtf8(CustomerSaleField::kInvalidRutMessage)});
  enter(view->chargeButton());
  EXPECT_EQ(errorOf(view), QString::fromUtf8(CustomerSaleField::kInvalidRutMessage));
  EXPECT_EQ(charges.calls.size(), 0);

  checkout().setCustomer(test::customer("c1"));
  settle();
  EXPECT_TRUE(view->customerField()->messages().isEmpty());
  enter(view->chargeButton());
  // The payments cover the sale already, so this press just repeats the customer check, passes it
  // and charges once.
  EXPECT_EQ(charges.calls.size(), 1);
  QTest::keyClick(view->chargeButton(), Qt::Key_F8);
  EXPECT_EQ(checkout().state().docType, SaleDocType::factura) << "the document stays while charging";
  // An empty attempt ends the charge, so the test does not finish with one still open.
  charges.answer({});
}

// The factura's refusal goes with its cause: under another document it would be stale.
TEST_F(CheckoutDialogTest, TheMissingCustomerRefusalGoesWithItsCause) {
  addToCart(1000000);
  CheckoutDialog* view = openModal();
  settle();
  // Set on the notifier directly, so the view has to follow a change that did not come from its
  // own keys.
  checkout().setDocType(SaleDocType::factura);
  view->primaryAction();  // exact cash covers the sale; the customer is missing
  settle();
  ASSERT_EQ(errorOf(view), QStringLiteral("Selecciona un cliente para emitir la factura."));
  // From factura the cycle goes back to boletaAfecta, where the refusal no longer applies; the
  // error must clear without another attempt to charge.
  QTest::keyClick(view->chargeButton(), Qt::Key_F8);
  ASSERT_EQ(checkout().state().docType, SaleDocType::boletaAfecta);
  EXPECT_EQ(errorOf(view), QString());
  EXPECT_EQ(charges.calls.size(), 0);
}

TEST_F(CheckoutDialogTest, ALargeChangeIsAskedAboutFrom100000Pesos) {
  addToCart(100000);  // $1.000
  struct Case {
    const char* received;
    bool asked;
  };
  // The change is the amount received less 1.000: 100.999 gives 99.999, just under the limit, and
  // 101.000 gives exactly 100.000, which is asked about.
  for (const Case c : {Case{"100999", false}, Case{"101000", true}}) {
    checkout().reset();
    CheckoutDialog* view = openModal(CheckoutEntry{.cash = true});
    typeAmount(view, QString::fromLatin1(c.received));
    // The list keeps the charges of both cases, so each case compares with the count at its own
    // start.
    const int before = charges.calls.size();
    QTest::keyClick(view->amountEdit(), Qt::Key_Return);
    settle();
    QLabel* question = nullptr;
    // The question is an overlay of its own above the checkout. It is found by the name of its
    // label, and a null pointer means that it was not asked.
    for (ModalOverlay* overlay : ModalOverlay::openOverlays())
      if (auto* text = overlay->findChild<QLabel*>(QStringLiteral("CheckoutLargeChangeText"))) question = text;
    EXPECT_EQ(question != nullptr, c.asked) << c.received;
    if (c.asked) {
      EXPECT_EQ(question->text(), QStringLiteral("La venta es de $1.000 y el vuelto quedaría en $100.000.\n\n"
                                                 "Revisa el monto recibido antes de cerrar."));
      EXPECT_EQ(charges.calls.size(), before) << "not charged before the answer";
      QPushButton* fix = nullptr;
      QPushButton* ok = nullptr;
      for (auto* b : question->window()->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Corregir")) fix = b;
        if (b->text() == QStringLiteral("Es correcto")) ok = b;
      }
      ASSERT_TRUE(fix && ok);
      QTest::mouseClick(fix, Qt::LeftButton);
      settle();
      EXPECT_EQ(charges.calls.size(), before) << "Corregir stops";
      EXPECT_FALSE(view->isBusy());
      // Charging again must bring the question back: an earlier "Corregir" does not count as an
      // answer.
      enter(view->chargeButton());
      // The second question is a new dialog, and the button found before may be gone with the
      // first, so it is looked up again.
      for (ModalOverlay* overlay : ModalOverlay::openOverlays())
        for (auto* b : overlay->findChildren<QPushButton*>())
          if (b->text() == QStringLiteral("Es correcto")) ok = b;
      QTest::mouseClick(ok, Qt::LeftButton);
      settle();
    }
    // Exactly one charge in either case, even though the second case went through the question
    // twice.
    EXPECT_EQ(charges.calls.size(), before + 1) << c.received;
    charges.answer(ChargeAttempt{completed(), std::nullopt});
    // The dialog must have closed before the next round puts a new future in `result`.
    ASSERT_TRUE(test::waitUntil([&] { return result.isFinished(); }));
  }
}

TEST_F(CheckoutDialogTest, CannotBeClosedWhileChargingAndCanAfterAThrownError) {
  addToCart(500000);
  CheckoutDialog* view = openModal();
  enter(view->chargeButton());
  ASSERT_EQ(charges.calls.size(), 1);
  ASSERT_TRUE(view->isBusy());

  // Tries Escape, the header's button and closing the window itself, as blocking just one of them
  // would still let the cashier leave during a charge.
  QTest::keyClick(view->chargeButton(), Qt::Key_Escape);
  QTest::mouseClick(view->headerButton(), Qt::LeftButton);
  view->window()->close();
  settle();
  EXPECT_FALSE(result.isFinished()) << "a charge in progress keeps the dialog open";
  EXPECT_EQ(openDialogView(), view);

  // A standard exception has no text meant for the cashier, so a fixed one is shown and "disk on
  // fire" is not. A Failure, further down, brings its own text.
  charges.fail(std::runtime_error("disk on fire"));
  settle();
  EXPECT_FALSE(view->isBusy());
  EXPECT_EQ(errorOf(view), QStringLiteral("Error al registrar la venta."));
  EXPECT_EQ(checkout().state().committed.size(), 1) << "the payments stay";
  EXPECT_TRUE(view->chargeButton()->isEnabled());

  // A failure with its own message shows it.
  enter(view->chargeButton());
  charges.fail(Failure(QStringLiteral("No se pudo guardar la venta.")));
  settle();
  EXPECT_EQ(errorOf(view), QStringLiteral("No se pudo guardar la venta."));

  // Escape works again now that the charge has ended. The empty result tells the caller that there
  // was no sale.
  QTest::keyClick(view->chargeButton(), Qt::Key_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return result.isFinished(); }));
  EXPECT_FALSE(result.result().has_value());
  EXPECT_EQ(checkout().state().committed.size(), 1) << "closing leaves the payments to the selling screen";
}

// An attempt may hold a result, an error text or neither. The last means the charge was called
// off: the dialog stays open and ready, with no message.
TEST_F(CheckoutDialogTest, AFailedChargeShowsItsErrorAndACalledOffChargeNone) {
  addToCart(500000);
  CheckoutDialog* view = openModal();
  enter(view->chargeButton());
  charges.answer(ChargeAttempt{std::nullopt, QStringLiteral("Dispositivo no registrado.")});
  settle();
  EXPECT_EQ(errorOf(view), QStringLiteral("Dispositivo no registrado."));
  EXPECT_FALSE(view->isBusy());
  enter(view->chargeButton());
  ASSERT_EQ(charges.calls.size(), 2);
  charges.answer(ChargeAttempt{});
  settle();
  // The error of the first attempt has to be gone too, not just left without a successor.
  EXPECT_EQ(errorOf(view), QString());
  EXPECT_FALSE(result.isFinished());
}

TEST_F(CheckoutDialogTest, ATotalThatChangesUnderTheDialogClearsTheEntry) {
  addToCart(500000);
  CheckoutDialog* view = openModal(CheckoutEntry{.cash = true});
  typeAmount(view, QStringLiteral("9000"));
  // The total goes from 5.000 to 6.000 while 9.000 is typed. That amount was meant for the old
  // total, so it is cleared and the cashier is told to look again.
  addToCart(100000, "p2");
  settle();
  EXPECT_EQ(errorOf(view), QStringLiteral("El total cambió: revisa el medio de pago."));
  EXPECT_EQ(view->amountEdit()->text(), QString());
  EXPECT_EQ(view->chargeButton()->text(), QStringLiteral("Cobrar $6.000"));
}

TEST_F(CheckoutDialogTest, OtherKindsListPicksByDigit) {
  addToCart(500000);
  // The entry opens the list of other kinds on top of the checkout, so it is looked for among the
  // open overlays.
  CheckoutDialog* view = openModal(CheckoutEntry{.otherKinds = true});
  OtherKindsDialog* list = nullptr;
  for (ModalOverlay* overlay : ModalOverlay::openOverlays())
    if (auto* l = overlay->findChild<OtherKindsDialog*>()) list = l;
  ASSERT_TRUE(list);
  ASSERT_EQ(list->rows().size(), 2);  // "Cheque" and "Vale", by label: neither cash nor a keyed kind
  EXPECT_TRUE(list->rows()[0]->hasFocus());
  // Digits count from 1, so 2 takes the second row, "Vale", whose code is "voucher".
  QTest::keyClick(list->rows()[0], Qt::Key_2);
  settle();
  ASSERT_TRUE(checkout().state().selectedKind);
  EXPECT_EQ(checkout().state().selectedKind->code, QStringLiteral("voucher"));
  EXPECT_TRUE(view->findChild<AppliedRow*>()->isVisible());
}

TEST_F(CheckoutDialogTest, TheEmbeddedFormIsInertWithAnEmptyCartAndClearsAfterASale) {
  // The embedded form gets its own charge function, so its calls are kept apart from the member
  // that openModal uses.
  PendingCharges local;
  CheckoutDialog* view = embedded([&] { return local(); });
  EXPECT_FALSE(view->chargeButton()->isEnabled());
  EXPECT_EQ(view->headerButton()->text(), QStringLiteral("Soltar pagos"));
  view->selectCash();
  view->cycleDoc();
  view->primaryAction();
  // Compared with a newly built state, so a change left by any of the three calls above would
  // show, whichever field it touched.
  EXPECT_EQ(checkout().state(), CheckoutNotifier::build());
  // The tiles reach the state by another way than the calls above, so clicks on them are tried
  // too.
  for (auto* tile : view->findChild<KindGrid*>()->tiles()) {
    QTest::mouseClick(tile, Qt::LeftButton);
  }
  EXPECT_FALSE(checkout().state().selectedKind);

  addToCart(300000);
  settle();
  EXPECT_TRUE(view->chargeButton()->isEnabled());
  view->selectByCode(QStringLiteral("card_debit"));
  EXPECT_TRUE(view->headerButton()->isEnabled());
  // Drops the chosen kind while the cart keeps its line, so the form can be used again at once.
  QTest::mouseClick(view->headerButton(), Qt::LeftButton);  // "Soltar pagos"
  EXPECT_FALSE(checkout().state().selectedKind);
  EXPECT_EQ(resets, 1);

  // What it answers is not what this test reads.
  (void)view->applyEntry(CheckoutEntry{.cash = true});
  settle();
  EXPECT_TRUE(view->isEditing()) << "the amount field has the keys";
  // The entry chose cash and the field holds the exact total, so this charges straight away.
  view->primaryAction();
  settle();
  ASSERT_EQ(local.calls.size(), 1);
  local.answer(ChargeAttempt{completed(), std::nullopt});
  settle();
  // There is no dialog to close here: the sale is handed on once and the form empties itself,
  // payments and amount included, ready for the next one.
  ASSERT_EQ(afterSales.size(), 1);
  EXPECT_FALSE(view->isBusy());
  EXPECT_TRUE(checkout().state().committed.isEmpty());
  EXPECT_EQ(view->amountEdit()->text(), QString());
}

}  // namespace
}  // namespace morvia
