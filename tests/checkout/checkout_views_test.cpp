// The small checkout views and the totals: grid columns and keys, bills, tiles, the
// other-kinds list, the total plate and the sale completed sheet.
#include "checkout_fixture.h"
#include "core/widgets/modal_overlay.h"
#include "features/pos/presentation/widgets/pos_input_bar.h"
#include "features/pos/presentation/checkout/checkout_totals.h"
#include "features/pos/presentation/checkout/checkout_views.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace morvia {
namespace {

using test::kind;

// Adds nothing to the shared fixture except a suite name for these tests. The window, the provider
// scope and the pos() and checkout() accessors used below are inherited from it.
class CheckoutViewsTest : public test::CheckoutViewTest {};

// The breakpoint is checked from both sides: at 299 the four tiles stack in one column with three
// gaps between them, while at 300 they form two rows with one gap. The height follows from the row
// count, so the 10 passed to resize does not survive.
TEST_F(CheckoutViewsTest, GridTakesTwoColumnsFrom300AndShowsTheKeys) {
  auto* grid = new KindGrid(window.get());
  const QList<PaymentKindEntity> kinds{kind("transfer", true, true), kind("card_debit", false, true),
                                       kind("cash", false, true), kind("voucher", false, true)};
  // The second argument names the kind that gets F2, the third the selected kind, and the last one
  // locks the grid.
  grid->setValues(kinds, QStringLiteral("transfer"), QStringLiteral("card_debit"), false);
  grid->show();
  grid->resize(299, 10);
  settle();
  EXPECT_EQ(grid->columns(), 1);
  EXPECT_EQ(grid->height(), 4 * KindGrid::kTileHeight + 3 * KindGrid::kGap);
  grid->resize(300, 10);
  settle();
  EXPECT_EQ(grid->columns(), 2);
  EXPECT_EQ(grid->height(), 2 * KindGrid::kTileHeight + KindGrid::kGap);
  // Pins the split of the width: two tiles of 146 leave 8 of the 300 for the gap, so the second
  // tile starts at 146 + 8 = 154.
  EXPECT_EQ(grid->tiles()[1]->geometry(), QRect(154, 0, 146, KindGrid::kTileHeight));

  QStringList keys;
  // A tile without a key returns an empty optional, written here as "-" so that one list
  // comparison covers every tile.
  for (auto* tile : grid->tiles()) keys << tile->keyText().value_or("-");
  EXPECT_EQ(keys, (QStringList{"F2", "F3", "-", "-"})) << "a transfer that pays exact cash shows F2; cash has no key";
  EXPECT_TRUE(grid->tiles()[1]->isSelected());

  QSignalSpy selected(grid, &KindGrid::selectRequested);
  QSignalSpy cleared(grid, &KindGrid::clearRequested);
  // Tile 2 is not selected, so the click asks to select it. The grid only reports the request and
  // keeps the selection it was given, which is why the next click, on tile 1, still counts as a
  // click on the selected tile and asks to clear.
  QTest::mouseClick(grid->tiles()[2], Qt::LeftButton);
  QTest::mouseClick(grid->tiles()[1], Qt::LeftButton);
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0][0].value<PaymentKindEntity>().code, QStringLiteral("cash"));
  EXPECT_EQ(cleared.size(), 1);
  // With nothing selected, a click on the first tile would normally ask to select it, so an
  // unchanged count of 1 can only come from the lock.
  grid->setValues(kinds, QStringLiteral("transfer"), std::nullopt, true);
  QTest::mouseClick(grid->tiles()[0], Qt::LeftButton);
  EXPECT_EQ(selected.size(), 1) << "a locked grid ignores taps";
  EXPECT_TRUE(grid->tiles()[0]->isDisabledLook());
}

// The remaining amount is in cents, while the bills and the exact amount are in whole pesos. A
// bill is offered when it covers the remainder alone: 1000000 cents are 10000 pesos, so 10000 and
// 20000 qualify, while 2000100 cents are 20001 pesos, one more than the largest bill, and the list
// is empty.
TEST_F(CheckoutViewsTest, BillsOfferedForTheRemainingAmount) {
  struct Case {
    int64_t remaining;
    QList<int64_t> bills;
    int64_t exact;
  };
  for (const Case& c : {Case{1000000, {10000, 20000}, 10000}, Case{100000, {1000, 2000, 5000, 10000, 20000}, 1000},
                        Case{2000100, {}, 20001}, Case{1234500, {20000}, 12345}, Case{100, {1000, 2000, 5000, 10000, 20000}, 1}}) {
    EXPECT_EQ(Denominations::billsFor(c.remaining), c.bills) << c.remaining;
    EXPECT_EQ(Denominations::exactPesos(c.remaining), c.exact) << c.remaining;
  }
  Denominations chips(window.get());
  // The units differ here too: 1000000 cents remain and 10000 pesos are entered. The exact chip
  // and the $10.000 chip both stand for that amount, so both are checked.
  chips.setValues(1000000, 10000);
  QStringList labels;
  for (auto* chip : chips.chips()) labels << chip->text() + (chip->isChecked() ? "*" : "");
  EXPECT_EQ(labels, (QStringList{"Exacto*", "$10.000*", "$20.000"}));
  QSignalSpy picked(&chips, &Denominations::picked);
  QTest::mouseClick(chips.chips()[2], Qt::LeftButton);
  ASSERT_EQ(picked.size(), 1);
  // The signal carries pesos, not cents.
  EXPECT_EQ(picked[0][0].value<int64_t>(), 20000);
}

TEST_F(CheckoutViewsTest, TilesLabelsAndTheOtherKindsList) {
  // The reference wins over the change: this line has 500 cents of change as well, yet only the
  // reference is shown. The next two drop the reference and then the change, down to an empty
  // subtitle.
  EXPECT_EQ(CommittedTile::subtitleFor({"cash", "Efectivo", 1000, 500, QStringLiteral("r-9")}), QStringLiteral("Ref. r-9"));
  EXPECT_EQ(CommittedTile::subtitleFor({"cash", "Efectivo", 1000, 500, std::nullopt}), QStringLiteral("Vuelto $5"));
  EXPECT_EQ(CommittedTile::subtitleFor({"cash", "Efectivo", 1000, 0, std::nullopt}), QString());
  // With an empty handler the remove button stays in place and keeps its tooltip, but is disabled.
  CommittedTile inert({"cash", "Efectivo", 1000, 0, std::nullopt}, {}, window.get());
  EXPECT_FALSE(inert.removeButton()->isEnabled());
  EXPECT_EQ(inert.removeButton()->toolTip(), QStringLiteral("Quitar"));

  // The received-cash wording needs both a cash kind and a false second argument. Changing either
  // one gives the wording for an amount to apply.
  EXPECT_EQ(AmountField::labelFor(kind("cash", true, true), false), QStringLiteral("Efectivo recibido"));
  EXPECT_EQ(AmountField::labelFor(kind("cash", true, true), true), QStringLiteral("Monto a aplicar"));
  EXPECT_EQ(AmountField::labelFor(kind("card_debit", false, true), false), QStringLiteral("Monto a aplicar"));

  // Two kinds more than the digits 1 to 9 can address, to reach the limit of nine rows.
  QList<PaymentKindEntity> eleven;
  for (int i = 1; i <= 11; ++i) eleven << kind(QStringLiteral("k%1").arg(i), false, true);
  auto answer = openOtherKindsDialog(window.get(), eleven);
  settle();
  OtherKindsDialog* list = nullptr;
  // The dialog sits inside a modal overlay, so it is looked up through the open overlays instead
  // of the window.
  for (ModalOverlay* overlay : ModalOverlay::openOverlays())
    if (auto* l = overlay->findChild<OtherKindsDialog*>()) list = l;
  ASSERT_TRUE(list);
  EXPECT_EQ(list->rows().size(), 9);
  QTest::keyClick(list, Qt::Key_0);  // no digit reaches the tenth
  EXPECT_FALSE(answer.isFinished());
  // Row n answers to digit n, and the keypad modifier must not stop the match.
  QTest::keyClick(list, Qt::Key_9, Qt::KeypadModifier);
  ASSERT_TRUE(test::waitUntil([&] { return answer.isFinished(); }));
  EXPECT_EQ(answer.result()->code, QStringLiteral("k9"));

  auto cancelled = openOtherKindsDialog(window.get(), eleven);
  settle();
  for (ModalOverlay* overlay : ModalOverlay::openOverlays())
    if (auto* l = overlay->findChild<OtherKindsDialog*>()) QTest::keyClick(l, Qt::Key_Escape);
  // Also catches a dialog that never opened: the loop would then send no key, and the answer would
  // stay unfinished.
  ASSERT_TRUE(test::waitUntil([&] { return cancelled.isFinished(); }));
  EXPECT_FALSE(cancelled.result().has_value());
}

// The plates draw on two sources. The total and tax texts come from the sale handed over by
// setSale, while the remaining amount comes from the checkout provider given to the constructor.
TEST_F(CheckoutViewsTest, TotalPlateShowsTaxExemptAndRemaining) {
  CheckoutTotalPlate full(scope.read(checkoutProvider), false, window.get());
  CheckoutTotalPlate compact(scope.read(checkoutProvider), true, window.get());

  full.setSale(pos().state());
  compact.setSale(pos().state());
  EXPECT_EQ(full.totalText(), QStringLiteral("$0"));
  EXPECT_EQ(full.taxText(), QStringLiteral("Neto $0 · IVA $0"));

  // The price includes 19% tax: 11.900 / 1,19 = 10.000 net, leaving 1.900 of IVA. The exempt
  // product adds 5.000 to the total but nothing to net or tax, so 11.900 + 5.000 = 16.900.
  addToCart(1190000);
  ProductEntity exempt = product("p9", 500000);
  exempt.isTaxExempt = true;
  db::test::get(pos().addProduct(exempt));
  full.setSale(pos().state());
  compact.setSale(pos().state());
  EXPECT_EQ(full.totalText(), QStringLiteral("$16.900"));
  EXPECT_EQ(full.taxText(), QStringLiteral("Exento $5.000 · Neto $10.000 · IVA $1.900"));
  EXPECT_EQ(compact.taxText(), QStringLiteral("Exento $5.000\nIncluye IVA $1.900"));
  // The whole total is still due at this point, yet no remaining amount shows until a first line
  // is committed.
  EXPECT_EQ(full.remainingText(), std::nullopt);
  EXPECT_EQ(full.discountsText(), std::nullopt);

  checkout().selectKind(kind("card_debit", false, true));
  // addLine takes the amount and the sale total in cents, and an empty return means the line was
  // accepted. 1690000 - 690000 leaves 1000000 cents, and the plates show it without another
  // setSale.
  ASSERT_EQ(checkout().addLine(690000, 1690000), std::nullopt);
  EXPECT_EQ(full.remainingText(), QStringLiteral("$10.000"));
  EXPECT_EQ(compact.remainingText(), QStringLiteral("$10.000"));
  checkout().selectKind(kind("cash", true, true));
  ASSERT_EQ(checkout().addLine(1000000, 1690000), std::nullopt);
  EXPECT_EQ(full.remainingText(), std::nullopt) << "nothing remains";
}

TEST_F(CheckoutViewsTest, SaleCompletedSheetNotesAndKeys) {
  struct Case {
    PrintOutcome outcome;
    bool expected, issued, showPrint;
    QStringList notes;
  };
  const QString noPrinter = QStringLiteral("No se imprimió: el terminal no tiene impresora configurada.");
  const QString failed = QStringLiteral("No se pudo imprimir el documento.");
  const QString pending = QStringLiteral("El documento tributario quedó pendiente de emisión.");
  // The print note comes before the tax document note. A false showPrint drops the first but not
  // the second, as the second case shows. The pending note needs a document that was expected and
  // not issued.
  for (const Case& c : {Case{PrintOutcome::noPrinter, false, false, true, {noPrinter}},
                        Case{PrintOutcome::noPrinter, true, false, false, {pending}},
                        Case{PrintOutcome::failed, true, false, true, {failed, pending}},
                        Case{PrintOutcome::nothingToPrint, true, true, true, {}},
                        Case{PrintOutcome::printed, false, false, true, {}}}) {
    SubmitResult r;
    r.printOutcome = c.outcome;
    r.dteExpected = c.expected;
    r.dteIssued = c.issued;
    EXPECT_EQ(saleCompletedWarnings(r, c.showPrint), c.notes);
  }
  // A completed sale whose document could not be read says so on the sheet too.
  SubmitResult unread;
  unread.ok = true;
  unread.printOutcome = PrintOutcome::printed;
  unread.message = QStringLiteral("No se pudo leer si su documento tributario se emitió.");
  EXPECT_EQ(saleCompletedWarnings(unread, true), QStringList{*unread.message});

  SubmitResult r;
  r.ok = true;
  r.changeCents = 765500;
  r.printOutcome = PrintOutcome::failed;
  // Both keys must close the sheet from the focused button, so each one gets a freshly opened
  // sheet.
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
    auto closed = showSaleCompletedSheet(window.get(), r, true);
    settle();
    // value(0) gives a null pointer when no overlay is open, which the assertion below turns into
    // a plain test failure.
    ModalOverlay* sheet = ModalOverlay::openOverlays().value(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("SaleCompletedChange"))->text(), QStringLiteral("$7.655"));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("SaleCompletedWarningText"))->text(), failed);
    auto* done = sheet->findChild<QPushButton*>(QStringLiteral("SaleCompletedDone"));
    EXPECT_TRUE(done->hasFocus());
    // A click on the backdrop must not dismiss the sheet, or the cashier could lose sight of the
    // change due.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));  // outside the panel
    settle();
    EXPECT_FALSE(closed.isFinished());
    QTest::keyClick(done, static_cast<Qt::Key>(key));
    ASSERT_TRUE(test::waitUntil([&] { return closed.isFinished(); }));
  }
}

}  // namespace
}  // namespace morvia
