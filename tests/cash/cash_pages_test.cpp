// The cash screens on the offscreen platform over a real SQLite file: the amount entry,
// opening, the blind and open count, the confirmation and the result, the movement
// sheet and list, the status chip and the history.
#include "cash_fixture.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/once_per_intent.h"
#include "core/widgets/pill_segmented_control.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/status_dot.h"
#include "database/app_database.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/cash/domain/cash_texts.h"
#include "features/cash/presentation/pages/cash_close_page.h"
#include "features/cash/presentation/pages/cash_history_page.h"
#include "features/cash/presentation/pages/cash_open_page.h"
#include "features/cash/presentation/providers/cash_providers.h"
#include "features/cash/presentation/widgets/cash_amount_input.h"
#include "features/cash/presentation/widgets/cash_arqueo_detail.h"
#include "features/cash/presentation/widgets/cash_close_confirm.h"
#include "features/cash/presentation/widgets/cash_movement_sheet.h"
#include "features/cash/presentation/widgets/cash_movements_list.h"
#include "features/cash/presentation/widgets/cash_icons.h"
#include "features/cash/presentation/widgets/cash_page_frame.h"
#include "features/cash/presentation/widgets/cash_session_header.h"
#include "features/cash/presentation/widgets/cash_status_chip.h"
#include "printing_fake.h"

#include <QtGui/QImage>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace morvia {
namespace {

using test::await;
using test::flushEvents;
using test::waitUntil;

// The typographic minus sign, U+2212. Signed amounts are written with it, so an expected text with
// an ASCII hyphen would not match.
const QString kMinus(QChar(0x2212));

// Replaces the content through key events, as a cashier would, so the field's formatting and edit
// signals run; setText would not emit textEdited. An empty text leaves the field cleared.
void typeInto(QLineEdit* field, const QString& text) {
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClicks(field, text);
}

// Finds the first open overlay whose content is a W, or gives null. The null lets waitUntil poll
// it while the overlay is still opening.
template <class W>
W* openOverlayContent() {
  for (ModalOverlay* overlay : ModalOverlay::openOverlays())
    if (auto* w = qobject_cast<W*>(overlay->content())) return w;
  return nullptr;
}

// The colour an icon is drawn in: its most opaque pixel (the middle of a stroke).
QColor cashIconInk(const QIcon& icon, int size) {
  // ARGB32 is not premultiplied, so a half-covered pixel keeps the stroke's full colour.
  const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
  // Starts transparent, so the first pixel with any alpha replaces it. An icon with nothing drawn
  // ends up as black.
  QColor ink(0, 0, 0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (const QColor c = image.pixelColor(x, y); c.alpha() > ink.alpha()) ink = c;
  ink.setAlpha(255);
  return ink;
}

// Hosts one page at a time in a real window. The pages get a callback that raises `left` when they
// want to leave, and a printer that records instead of printing; `page` points to the widget that
// TearDown has to delete.
class CashPagesTest : public test::CashFixture {
 protected:
  void SetUp() override {
    CashFixture::SetUp();
    scope.overrideValue<CashArqueoPrintService>(cashArqueoPrintServiceProvider, printer);
    // The size the tests about what is in view rely on.
    window.resize(1024, 700);
  }
  // The order matters. Overlays close first and the events run while the page under them still
  // exists. The page then goes before the base takes down the scope it was built on; the window is
  // a member and would otherwise keep it alive past that.
  void TearDown() override {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
    flushEvents();
    delete page;
    flushEvents();
    CashFixture::TearDown();
  }
  // Puts a widget in the window and remembers it as the current page. It does not delete the one
  // before, so a test that shows a second page deletes the first beforehand, or it lives on as a
  // child of the window.
  template <class P>
  P* show(P* p) {
    page = p;
    // setParent hides a widget, so it has to be shown explicitly below.
    p->setParent(&window);
    p->resize(window.size());
    window.show();
    p->show();
    flushEvents();
    return p;
  }
  // Opens through the real action, so the terminal must be enrolled first. A valid `at` moves the
  // fake clock and leaves it there; tests that need the present back set it again.
  CashSessionEntity openSession(int64_t opening, QDateTime at = {}) {
    if (at.isValid()) clock->setNow(at);
    return await(scope.read(cashSessionActionsProvider)->open(QString(), opening));
  }
  // An empty text when no bar is shown, so a test can also check that nothing was reported.
  QString snack() {
    auto* bar = SnackBar::current(&window);
    return bar ? bar->text() : QString();
  }

  std::shared_ptr<test::RecordingArqueoPrinter> printer = std::make_shared<test::RecordingArqueoPrinter>();
  QWidget window;
  QWidget* page = nullptr;
  // How often a page asked to be left.
  int left = 0;
};

// Each mode keeps its own figure, and the callback gets the one of the mode on screen. The input
// shows pesos and reports cents, so "5.000" arrives as 500.000.
TEST_F(CashPagesTest, AmountInputByTotalAndByDenomination) {
  std::vector<std::optional<int64_t>> reported;
  auto* input = show(
      new CashAmountInput(QStringLiteral("Fondo inicial"), [&](std::optional<int64_t> c) { reported.push_back(c); }));
  EXPECT_TRUE(reported.empty()) << "nothing before the first edit";
  typeInto(input->totalField()->lineEdit(), "5000");
  EXPECT_EQ(input->totalField()->lineEdit()->text(), "5.000");
  EXPECT_EQ(reported.back(), 500'000);

  // Changing the mode is itself a report, without any key typed.
  input->setMode(CashAmountInput::Mode::denominations);
  EXPECT_EQ(reported.back(), 0) << "an untouched grid counts 0";
  // The rows follow the denominations from the largest down: 0 is $20.000, 1 is $10.000 and 6 is
  // $100. Here 2 x 10.000 + 3 x 100 = 20.300 pesos.
  typeInto(input->countFields()[1], "2");  // $10.000
  typeInto(input->countFields()[6], "3");  // $100
  EXPECT_EQ(input->subtotalLabels()[1]->text(), "$20.000");
  EXPECT_EQ(input->subtotalLabels()[6]->text(), "$300");
  // A row without a count shows no subtotal rather than $0.
  EXPECT_EQ(input->subtotalLabels()[0]->text(), "");
  EXPECT_EQ(input->countedTotalLabel()->text(), "$20.300");
  EXPECT_EQ(reported.back(), 2'030'000);

  // A cleared row counts as 0 again and takes its $300 out of the total.
  typeInto(input->countFields()[6], "");
  EXPECT_EQ(reported.back(), 2'000'000);

  input->setMode(CashAmountInput::Mode::total);
  EXPECT_EQ(reported.back(), 500'000) << "switching back reports the kept total";
}

// A count that is not one, or whose value does not fit, stays as typed with its message
// under its row, and the input holds no figure: the drawer opened at $0 when 10^15 notes
// of $10.000 overflowed.
TEST_F(CashPagesTest, ACountThatDoesNotFitIsRefusedUnderItsRow) {
  // What is put in the $10.000 row and what must come of it. `cents` is nullopt where the input
  // may hold no figure, and an empty message means the label is not shown.
  struct Case {
    const char* name;
    QString typed;
    std::optional<int64_t> cents;
    QString rowMessage;
    QString totalMessage;
  };
  const QString tooLarge = QStringLiteral("La cantidad es demasiado grande");
  // The refusals have different causes. 10^15 notes of $10.000 overflow int64_t when multiplied,
  // and twenty digits do not even fit as a count. 10^11 notes are 10^17 cents, which would fit, so
  // there the limit on amounts refuses. The full-width digit is a digit to Unicode but not one of
  // 0 to 9.
  const Case cases[] = {
      {"empty", QString(), 0, QString(), QString()},
      {"a count", QStringLiteral("3"), 3'000'000, QString(), QString()},
      {"overflow", QStringLiteral("1000000000000000"), std::nullopt, tooLarge, QString()},
      {"past the largest amount", QStringLiteral("100000000000"), std::nullopt, tooLarge, QString()},
      {"overflow of fifteen digits", QStringLiteral("999999999999999"), std::nullopt, tooLarge, QString()},
      {"twenty digits", QStringLiteral("12345678901234567890"), std::nullopt, tooLarge, QString()},
      {"full-width digits", QStringLiteral("\uFF13"), std::nullopt,
       QStringLiteral("Escribe el monto con los dígitos 0 a 9"), QString()},
      {"a sign", QStringLiteral("-2"), std::nullopt, QStringLiteral("El monto va sin signo"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // None of the cases expects -1, so a report that never came fails.
    std::optional<int64_t> reported = -1;
    auto* input = show(
        new CashAmountInput(QStringLiteral("Fondo inicial"), [&](std::optional<int64_t> v) { reported = v; }));
    input->setMode(CashAmountInput::Mode::denominations);
    QLineEdit* row = input->countFields()[1];  // $10.000
    row->setFocus();
    QInputMethodEvent commit;  // as an input method or the keyboard brings it
    commit.setCommitString(c.typed);
    // sendEvent delivers at once, so the checks below need no waiting.
    QApplication::sendEvent(row, &commit);
    EXPECT_EQ(row->text(), c.typed) << "kept as typed";
    EXPECT_EQ(input->value(), c.cents);
    EXPECT_EQ(reported, c.cents);
    // A hidden label may still hold text, so only one that would show with the input counts as a
    // message.
    EXPECT_EQ(input->countErrorLabels()[1]->isVisibleTo(input) ? input->countErrorLabels()[1]->text() : QString(),
              c.rowMessage);
    EXPECT_EQ(input->countedTotalLabel()->text(), c.cents ? formatCLP(*c.cents) : QStringLiteral("—"));
    // `page` still points at the deleted input after this. The next show() overwrites it, and the
    // one after the loop does so for the last round; without it TearDown would delete the input
    // twice.
    delete input;
  }
  // Rows that fit each but not together: the total says so.
  auto* input = show(new CashAmountInput(QStringLiteral("Fondo inicial"), [](std::optional<int64_t>) {}));
  input->setMode(CashAmountInput::Mode::denominations);
  typeInto(input->countFields()[0], "49999999999");  // $20.000 each: just under the largest amount
  // Each row alone stays just under 10^15 pesos, and together they come to nearly twice that. The
  // message therefore belongs under the total and not under a row.
  typeInto(input->countFields()[1], "99999999999");
  EXPECT_EQ(input->value(), std::nullopt);
  EXPECT_EQ(input->totalErrorLabel()->text(), QStringLiteral("El total contado es demasiado grande"));
}

// The button's text carries the amount that will be stored. When the input holds no figure, the
// text drops the amount and the button is disabled, until a count that fits brings both back.
TEST_F(CashPagesTest, TheDrawerNeverOpensOnAFigureOtherThanTheOneShown) {
  enrol();
  signIn();
  auto* p = show(new CashOpenPage(scope, [&] { ++left; }));
  // The button waits for the terminal to be read, so typing before that could test the wrong
  // reason for it being disabled.
  ASSERT_TRUE(waitUntil([&] { return p->openButton()->isEnabled(); }));
  p->amountInput()->setMode(CashAmountInput::Mode::denominations);
  typeInto(p->amountInput()->countFields()[1], "1000000000000000");
  EXPECT_EQ(p->openButton()->text(), "Abrir caja");
  EXPECT_FALSE(p->openButton()->isEnabled()) << "never \"Abrir caja con $0\"";
  // The key goes straight to the disabled button: neither the page nor the table may react.
  QTest::keyClick(p->openButton(), Qt::Key_Return);
  flushEvents();
  EXPECT_EQ(left, 0);
  EXPECT_EQ(queryOne("SELECT COUNT(*) FROM local_shifts"), "0");
  typeInto(p->amountInput()->countFields()[1], "2");
  EXPECT_EQ(p->openButton()->text(), "Abrir caja con $20.000");
  EXPECT_TRUE(p->openButton()->isEnabled());
}

// Nobody is enrolled or signed in, so the header fills its places with dashes. The amount of $0 is
// a valid one and is shown; what keeps the button disabled is the missing terminal.
TEST_F(CashPagesTest, OpenPageWithoutTerminalShowsDashesAndStaysDisabled) {
  auto* p = show(new CashOpenPage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return p->noTerminalNote()->isVisible(); }));
  auto* header = qobject_cast<CashSessionHeader*>(p->header());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->placeLabel()->text(), "— · —");
  EXPECT_EQ(header->cashierLabel()->text(), "Cajero: —");
  // The test sets no time, so this is where the fixture's fake clock starts.
  EXPECT_EQ(header->timeLabel()->text(), "Apertura: 05/03/2026 09:03");
  EXPECT_EQ(p->openButton()->text(), "Abrir caja con $0");
  EXPECT_FALSE(p->openButton()->isEnabled());
}

TEST_F(CashPagesTest, OpenPageOpensWithTheTypedTotalAndLeaves) {
  enrol();
  signIn();
  auto* p = show(new CashOpenPage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return p->openButton()->isEnabled(); }));
  EXPECT_FALSE(p->noTerminalNote()->isVisible());
  typeInto(p->amountInput()->totalField()->lineEdit(), "15000");
  EXPECT_EQ(p->openButton()->text(), "Abrir caja con $15.000");
  QTest::mouseClick(p->openButton(), Qt::LeftButton);
  // Read right after the click, before the event loop has run, so the page must turn busy within
  // the click itself.
  EXPECT_EQ(p->openButton()->text(), "Abriendo…");
  ASSERT_TRUE(waitUntil([&] { return left == 1; }));
  // The column holds cents: $15.000 is 1.500.000.
  EXPECT_EQ(queryOne("SELECT opening_cash_cents FROM local_shifts"), "1500000");
  EXPECT_EQ(snack(), "Caja abierta con $15.000");

  // A second opening is refused with the action's text after the screen's prefix.
  auto* again = new CashOpenPage(scope, [&] { ++left; });
  // Must come before show(), which would overwrite the only pointer to the old page.
  delete page;
  show(again);
  // The page does not look for an open session: the button is enabled, and the refusal comes from
  // the action when it is pressed.
  ASSERT_TRUE(waitUntil([&] { return again->openButton()->isEnabled(); }));
  QTest::mouseClick(again->openButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !again->isBusy(); }));
  EXPECT_EQ(snack(), "No se pudo abrir la caja: Ya hay una caja abierta en este terminal.");
  EXPECT_TRUE(again->openButton()->isEnabled());
  // A refused opening keeps the cashier on the page; the 1 is from the first opening.
  EXPECT_EQ(left, 1);
}

TEST_F(CashPagesTest, ClosePageWithoutSessionSaysThereIsNothingToClose) {
  enrol();
  auto* p = show(new CashClosePage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return p->shown() == CashClosePage::Shown::noSession; }));
  EXPECT_TRUE(p->findChildren<QLabel*>().size() > 0);
  bool found = false;
  // The text has no accessor of its own, so it is looked for among all the labels.
  for (auto* l : p->findChildren<QLabel*>()) found |= l->text() == "No hay una caja abierta en este terminal";
  EXPECT_TRUE(found);
}

// No parameters row is written, so the default applies and the count is blind. Only the number of
// sales may show, since the expected cash would tell the cashier what to count.
TEST_F(CashPagesTest, BlindCountShowsOnlyTheSaleCountAndTheHeaderShowsTheTimeOpen) {
  enrol();
  const QDateTime openedAt(QDate(2026, 3, 5), QTime(9, 3));
  openSession(1'000'000, openedAt);
  // openSession left the clock at the opening time. 3 h 7 min 30 s later reads "3 h 7 min": the
  // seconds are dropped, not rounded.
  clock->setNow(openedAt.addSecs(3 * 3600 + 7 * 60 + 30));
  auto* p = show(new CashClosePage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return p->shown() == CashClosePage::Shown::counting; }));
  ASSERT_TRUE(waitUntil([&] { return p->blindNote() != nullptr; }));
  EXPECT_EQ(p->blindNote()->text(),
            "0 ventas en esta caja. El efectivo esperado se muestra después de confirmar el conteo.");
  EXPECT_EQ(p->detail(), nullptr) << "no expected cash under a blind count";
  EXPECT_EQ(p->headerSpan()->text(), "3 h 7 min");
}

// With the blind count switched off the page shows the expected cash before anything is counted.
// Both payment kinds are cash equivalents, so 25.000 + 5.000 = 30.000 in cash sales, and with the
// float of 10.000 the drawer should hold 40.000.
TEST_F(CashPagesTest, OpenCountShowsTheDetailWithoutCountedRows) {
  enrol();
  addPaymentKind("cash", "Efectivo", true);
  addPaymentKind("voucher", "Vale", true);
  await(database().write({QStringLiteral("parameters")}, [](db::SqliteConnection& c) {
    c.exec(QStringLiteral("INSERT OR REPLACE INTO parameters (id, blind_cash_count) VALUES (1, 0)"));
  }));
  const auto s = openSession(1'000'000);
  addSale("a", s.id, 3'000'000, {"cash:2500000", "voucher:500000"});
  auto* p = show(new CashClosePage(scope, [&] { ++left; }));
  // Waits for the row with the sales and not just for the detail, so the list is not read before
  // its figures are in.
  ASSERT_TRUE(waitUntil([&] { return p->detail() && p->detail()->rowTexts().contains("Ventas en efectivo|$30.000"); }));
  // A cash kind named "Efectivo" is not said twice.
  EXPECT_EQ(p->detail()->rowTexts(),
            (QStringList{"Fondo inicial|$10.000", "Ventas en efectivo|$30.000", "Efectivo esperado|$40.000",
                         "Cobrado por medio de pago|", "Efectivo|$25.000", "Vale (efectivo)|$5.000",
                         "1 venta · $30.000 en total|"}));
  EXPECT_EQ(p->blindNote(), nullptr);
}

TEST_F(CashPagesTest, ConfirmationWarnsOfTheSaleInProgressAndGoingBackKeepsTheCount) {
  enrol();
  const auto s = openSession(0);
  // A cart: an active sale of this terminal with one item. It belongs to no session, and still the
  // confirmation has to warn about it.
  exec("INSERT INTO local_sales (id, store_id, device_id, status, created_at, updated_at) "
       "VALUES ('cart', 'store-1', 'dev-1', 'active', 0, 0)");
  exec("INSERT INTO local_sale_items (id, sale_id, product_id, product_name, product_sku, unit_price_cents, "
       "line_total_cents, created_at) VALUES ('i1', 'cart', 'p', 'Pan', 'sku', 100, 100, 0)");
  auto* p = show(new CashClosePage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return p->closeButton() != nullptr; }));
  typeInto(p->amountInput()->totalField()->lineEdit(), "1234");
  // The note is typed as well, so that going back is seen to keep both fields.
  p->noteField()->setPlainText(QStringLiteral("nota"));
  QTest::mouseClick(p->closeButton(), Qt::LeftButton);
  // Assigned inside the lambda, so the pointer found by the last poll is the one used afterwards.
  CashCloseConfirm* confirm = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (confirm = openOverlayContent<CashCloseConfirm>()) != nullptr; }));
  EXPECT_TRUE(confirm->bodyText().startsWith("Vas a declarar $1.234 contados en el cajón."));
  ASSERT_TRUE(confirm->warningLabel());
  // Compared with the function that words the warning; the next two checks fix its singular and
  // plural.
  EXPECT_EQ(confirm->warningLabel()->text(), cashPendingSaleWarning(1));
  EXPECT_TRUE(cashPendingSaleWarning(1).startsWith("Hay una venta en curso con 1 ítem sin cobrar."));
  EXPECT_TRUE(cashPendingSaleWarning(3).startsWith("Hay una venta en curso con 3 ítems sin cobrar."));
  QTest::mouseClick(confirm->backButton(), Qt::LeftButton);
  flushEvents();
  flushEvents();
  EXPECT_EQ(p->phase(), CashClosePage::Phase::counting);
  EXPECT_EQ(p->amountInput()->totalField()->lineEdit()->text(), "1.234");
  EXPECT_EQ(p->noteField()->toPlainText(), "nota");
  // Asking writes nothing: the session is closed only by confirming.
  EXPECT_EQ(queryOne("SELECT closed_at FROM local_shifts WHERE id = '" + s.id + "'"), "NULL");
}

// The arqueo cannot be edited once stored. With the count left empty ($0 against $15.000
// expected) the question opens with the keyboard on "Volver a contar", a second Return
// right after the one that asked answers nothing, and Escape puts the keyboard back in
// the count, not on "Cerrar caja". A count that squares asks with the keyboard on "Cerrar
// caja".
TEST_F(CashPagesTest, AQuestionWithADifferenceOpensOnTheSafeAnswerAndEscapeGoesBackToTheCount) {
  ButtonKeys::install();
  // The guard against repeated keys now measures time on the fake clock, so the test decides how
  // long passes between two Returns.
  setIntentClock(clock);
  // The intent clock is global. The destructor resets it even when an ASSERT leaves the test
  // halfway, so later tests do not read this fixture's clock.
  struct Forget {
    ~Forget() { setIntentClock(nullptr); }
  } forget;
  enrol();
  const auto s = openSession(1'500'000);
  auto* p = show(new CashClosePage(scope, [&] { ++left; }));
  // Offscreen there is no window manager to activate the window, and a widget has the keyboard
  // focus only in the active one.
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(waitUntil([&] { return p->closeButton() != nullptr; }));
  QLineEdit* count = p->amountInput()->totalField()->lineEdit();
  // Typed and removed again: the field has been edited and is empty, which still declares $0.
  typeInto(count, "5");
  QTest::keyClick(count, Qt::Key_Backspace);
  ASSERT_TRUE(p->closeButton()->isEnabled()) << "an empty count declares $0";
  // Return in the count only moves the keyboard to the button; it takes a second one to ask.
  QTest::keyClick(count, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return p->closeButton()->hasFocus(); }));
  // Lets the settling time pass, so the next Return counts as a new decision and not as a repeat
  // of the last.
  clock->advance(kIntentSettleMs);
  QTest::keyClick(p->closeButton(), Qt::Key_Return);
  CashCloseConfirm* confirm = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (confirm = openOverlayContent<CashCloseConfirm>()) != nullptr; }));
  EXPECT_TRUE(confirm->bodyText().startsWith("Vas a declarar $0 contados en el cajón.")) << confirm->bodyText().toStdString();
  EXPECT_TRUE(confirm->bodyText().contains("faltan $15.000")) << confirm->bodyText().toStdString();
  // The question takes the keyboard as it opens (the program's window manager would).
  ASSERT_TRUE(waitUntil([&] { return confirm->window()->isActiveWindow(); }));
  flushEvents();
  // On failure the message names the widget that has the keyboard instead.
  ASSERT_TRUE(waitUntil([&] { return confirm->backButton()->hasFocus(); }))
      << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
  // The second Return of the two that asked, 150 ms later: the question stays to be read.
  clock->advance(150);
  QTest::keyClick(confirm->backButton(), Qt::Key_Return);
  flushEvents();
  // The same pointer as before: the question was neither answered nor closed and opened again.
  EXPECT_EQ(openOverlayContent<CashCloseConfirm>(), confirm);

  QTest::keyClick(confirm->backButton(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return openOverlayContent<CashCloseConfirm>() == nullptr; }));
  QApplication::setActiveWindow(&window);
  EXPECT_TRUE(waitUntil([&] { return count->hasFocus(); }))
      << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
  // Escape is an answer of no, so the session must still be open.
  EXPECT_EQ(queryOne("SELECT closed_at FROM local_shifts WHERE id = '" + s.id + "'"), "NULL");

  // Counted as expected: Enter on "Cerrar caja" closes, once the question can be read.
  typeInto(count, "15000");
  QTest::keyClick(count, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return p->closeButton()->hasFocus(); }));
  clock->advance(kIntentSettleMs);
  QTest::keyClick(p->closeButton(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return (confirm = openOverlayContent<CashCloseConfirm>()) != nullptr; }));
  QApplication::setActiveWindow(confirm->window());
  ASSERT_TRUE(waitUntil([&] { return confirm->confirmButton()->hasFocus(); }));
  // The question is new to the reader, so it takes the settling time again before a Return on it
  // counts.
  clock->advance(kIntentSettleMs);
  QTest::keyClick(confirm->confirmButton(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return p->phase() == CashClosePage::Phase::result; }));
}

// In pesos the drawer should hold 10.000 + 25.000 + 5.000 - 8.000 = 32.000, and 31.500 is
// declared. The missing 500 must read the same in the question, the banner and the detail.
TEST_F(CashPagesTest, ConfirmedCloseShowsTheShortageWithTheMinusSignAndPrints) {
  enrol();
  signIn();
  addPaymentKind("cash", "Efectivo", true);
  const auto s = openSession(1'000'000);
  addSale("a", s.id, 2'500'000, {"cash:2500000"});
  await(scope.read(cashSessionActionsProvider)->registerMovement(500'000, QString(), CashMovementReason::deposit, s.id));
  await(scope.read(cashSessionActionsProvider)
            ->registerMovement(800'000, QString(), CashMovementReason::withdrawal, s.id));
  auto* p = show(new CashClosePage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return p->closeButton() != nullptr; }));
  typeInto(p->amountInput()->totalField()->lineEdit(), "31500");
  QTest::mouseClick(p->closeButton(), Qt::LeftButton);
  CashCloseConfirm* confirm = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (confirm = openOverlayContent<CashCloseConfirm>()) != nullptr; }));
  // No sale is in progress, so there is no warning label at all, not merely an empty one.
  EXPECT_EQ(confirm->warningLabel(), nullptr);
  // The difference is stated before the close that cannot be undone.
  EXPECT_TRUE(confirm->bodyText().contains("Se esperaban $32.000: faltan $500.")) << confirm->bodyText().toStdString();
  QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return p->phase() == CashClosePage::Phase::result; }));
  EXPECT_EQ(p->frame()->titleLabel()->text(), "Arqueo");
  auto* banner = p->resultView()->findChild<CashDifferenceBanner*>();
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->titleLabel()->text(), "Faltante");
  // Without a sign, since the title already says which way the difference goes. The detail row
  // below carries the minus.
  EXPECT_EQ(banner->amountLabel()->text(), "$500");
  auto* detail = p->resultView()->findChild<CashArqueoDetail*>();
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->rowTexts().contains("Retiros y gastos|" + kMinus + "$8.000"));
  EXPECT_TRUE(detail->rowTexts().contains("Ingresos de efectivo|$5.000"));
  EXPECT_TRUE(detail->rowTexts().contains("Efectivo esperado|$32.000"));
  EXPECT_TRUE(detail->rowTexts().contains("Efectivo contado|$31.500"));
  EXPECT_TRUE(detail->rowTexts().contains("Diferencia|" + kMinus + "$500"));
  EXPECT_TRUE(p->resultView()->findChild<CashMovementsList*>()) << "a session with movements lists them";
  // Nobody has pressed the print button yet: the close itself sends the arqueo, by the session's
  // id.
  ASSERT_TRUE(waitUntil([&] { return printer->printed.size() == 1; })) << "printed right after closing";
  EXPECT_EQ(printer->printed.front(), s.id);
  EXPECT_EQ(snack(), "") << "the automatic print never reports back";

  // The same button reports every outcome when it is pressed by hand. Having nothing to print is
  // told like a success.
  for (const auto& [outcome, message] :
       std::vector<std::pair<PrintOutcome, QString>>{
           {PrintOutcome::noPrinter, "No se imprimió: el terminal no tiene impresora configurada."},
           {PrintOutcome::failed, "No se pudo imprimir el documento."},
           {PrintOutcome::printed, "Arqueo enviado a la impresora."},
           {PrintOutcome::nothingToPrint, "Arqueo enviado a la impresora."}}) {
    // Set before the click, since the recording printer answers with whatever outcome it holds.
    printer->outcome = outcome;
    QTest::mouseClick(p->printButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return snack() == message; })) << message.toStdString();
  }
  QTest::mouseClick(p->doneButton(), Qt::LeftButton);
  EXPECT_EQ(left, 1);
}

// The other side of the shortage test: with no sales and no movements, the rows and the list that
// would only hold zeros are left out, while the difference row stays and reads $0.
TEST_F(CashPagesTest, AnEvenCountReadsLaCajaCuadraWithoutAmountAndNoMovementsList) {
  enrol();
  const auto s = openSession(1'000'000);
  auto* p = show(new CashClosePage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return p->closeButton() != nullptr; }));
  typeInto(p->amountInput()->totalField()->lineEdit(), "10000");
  QTest::mouseClick(p->closeButton(), Qt::LeftButton);
  CashCloseConfirm* confirm = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (confirm = openOverlayContent<CashCloseConfirm>()) != nullptr; }));
  QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return p->phase() == CashClosePage::Phase::result; }));
  auto* banner = p->resultView()->findChild<CashDifferenceBanner*>();
  EXPECT_EQ(banner->titleLabel()->text(), "La caja cuadra");
  // The label exists but is hidden, so visibility is checked and not a null pointer.
  EXPECT_FALSE(banner->amountLabel()->isVisible());
  auto* detail = p->resultView()->findChild<CashArqueoDetail*>();
  EXPECT_TRUE(detail->rowTexts().contains("Diferencia|$0"));
  // Joined into one text because the row, if there, would also carry its amount after the name.
  EXPECT_FALSE(detail->rowTexts().join(',').contains("Ingresos de efectivo"));
  EXPECT_FALSE(detail->rowTexts().join(',').contains("Retiros y gastos"));
  EXPECT_FALSE(detail->rowTexts().join(',').contains("Cobrado por medio de pago"));
  EXPECT_FALSE(p->resultView()->findChild<CashMovementsList*>());
  bool closedBy = false;
  // Nobody signed in, so the closing cashier shows as a dash.
  for (auto* l : p->resultView()->findChildren<QLabel*>()) closedBy |= l->text() == "Cerrada por —";
  EXPECT_TRUE(closedBy);
}

// Opening and closing the drawer by keyboard alone: Enter in the amount moves to the
// open button, Enter opens; at the close Enter moves from the count to the button, Enter
// asks, Enter confirms, and the result's "Listo" has the keyboard: Enter or Escape leave. The banner scales the theme's pixel fonts without warnings.
TEST_F(CashPagesTest, TheDrawerOpensAndClosesByKeyboard) {
  enrol();
  signIn();
  addPaymentKind("cash", "Efectivo", true);
  // Application fonts are global, so the old one is kept and put back at the end.
  const QFont appFont = QApplication::font();
  QFont pixels = appFont;
  pixels.setPixelSize(14);  // as the theme sets it
  QApplication::setFont(pixels);
  QApplication::setActiveWindow(&window);
  auto* opening = show(new CashOpenPage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return opening->openButton()->isEnabled(); }));
  typeInto(opening->amountInput()->totalField()->lineEdit(), "20000");
  QTest::keyClick(opening->amountInput()->totalField()->lineEdit(), Qt::Key_Return);
  // Two separate steps: the amount hands the keyboard to the button, and only a Return there opens
  // the drawer.
  ASSERT_TRUE(waitUntil([&] { return opening->openButton()->hasFocus(); }));
  EXPECT_EQ(left, 0) << "Enter in the amount does not open yet";
  QTest::keyClick(opening->openButton(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return left == 1; }));
  EXPECT_EQ(queryOne("SELECT opening_cash_cents FROM local_shifts"), "2000000");

  // Static because a message handler is a plain function pointer and its lambda can capture
  // nothing. It outlives the test, so it is cleared for a repeated run.
  static QStringList fontWarnings;
  fontWarnings.clear();
  // A font set in pixels has a point size of -1, and scaling that makes Qt warn about
  // setPointSize. While this handler is installed it collects those warnings and drops all other
  // messages.
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
    if (m.contains(QLatin1String("QFont::setPointSize"))) fontWarnings << m;
  });
  // Two full closes, one left with Return and one with Escape. The first closes the drawer opened
  // above with $20.000; the second needs a session of its own, opened with $0.
  for (const Qt::Key leaveKey : {Qt::Key_Return, Qt::Key_Escape}) {
    if (leaveKey == Qt::Key_Escape) openSession(0);
    // show() only overwrites the pointer, so the page of the previous step goes here.
    delete page;
    auto* closing = show(new CashClosePage(scope, [&] { ++left; }));
    ASSERT_TRUE(waitUntil([&] { return closing->closeButton() != nullptr; }));
    // A count that squares (the second drawer opened with nothing in it): the question
    // waits on "Cerrar caja".
    typeInto(closing->amountInput()->totalField()->lineEdit(), leaveKey == Qt::Key_Escape ? "0" : "20000");
    // The guard against losing work must see the typed count, and must let go of it once the close
    // has stored it.
    EXPECT_TRUE(pageHasUnsavedChanges(closing)) << "a typed count is asked about before it goes";
    QTest::keyClick(closing->amountInput()->totalField()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return closing->closeButton()->hasFocus(); })) << "Enter in the count moves on";
    QTest::keyClick(closing->closeButton(), Qt::Key_Return);
    CashCloseConfirm* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = openOverlayContent<CashCloseConfirm>()) != nullptr; }));
    // The confirmation is in a window of its own, which has to be made active before its button
    // can take the keyboard.
    QApplication::setActiveWindow(confirm->window());
    ASSERT_TRUE(waitUntil([&] { return confirm->confirmButton()->hasFocus(); })) << "the confirmation asks with Enter";
    QTest::keyClick(confirm->confirmButton(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return closing->phase() == CashClosePage::Phase::result; }));
    EXPECT_FALSE(pageHasUnsavedChanges(closing)) << "the stored count is nothing to ask about";
    QApplication::setActiveWindow(&window);  // back from the confirmation's window
    ASSERT_TRUE(waitUntil([&] { return closing->doneButton()->hasFocus(); }))
        << "\"Listo\" has the keyboard, not "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    const int before = left;
    // Sent to whatever has the focus, as a real key would be, and not to the button directly.
    QTest::keyClick(QApplication::focusWidget(), leaveKey);
    EXPECT_TRUE(waitUntil([&] { return left == before + 1; })) << (leaveKey == Qt::Key_Escape ? "Escape" : "Enter");
  }
  // Restored before the warnings are judged, so messages from here on reach the usual handler
  // again.
  qInstallMessageHandler(previous);
  EXPECT_TRUE(fontWarnings.isEmpty()) << fontWarnings.join('\n').toStdString();
  // `page` is the last closing page, still on its result.
  auto* banner = page->findChild<CashDifferenceBanner*>();
  ASSERT_TRUE(banner);
  // The title is scaled up from the 14 pixels set above, which shows that the scaling worked in
  // pixels.
  EXPECT_GT(banner->titleLabel()->font().pixelSize(), 14);
  QApplication::setFont(appFont);
}

// At 1024x700 the counted denominations push "Cerrar caja" below the fold: Enter on the
// last count moves the keyboard there and scrolls it into view.
TEST_F(CashPagesTest, EnterOnTheLastCountShowsTheCloseButton) {
  ButtonKeys::install();  // as the program runs: the kit scrolls what takes the keyboard into view
  enrol();
  signIn();
  addPaymentKind("cash", "Efectivo", true);
  openSession(0);
  QApplication::setActiveWindow(&window);
  auto* closing = show(new CashClosePage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return closing->closeButton() != nullptr; }));
  closing->amountInput()->setMode(CashAmountInput::Mode::denominations);
  // Lets the grid be laid out, so that the button really is where the denominations push it.
  flushEvents();
  const auto& counts = closing->amountInput()->countFields();
  ASSERT_FALSE(counts.isEmpty());
  QScrollArea* scroll = nullptr;
  // Climbs from the button to the scroll area around it, since the page offers no accessor for it.
  for (QWidget* w = closing->closeButton()->parentWidget(); w && !scroll; w = w->parentWidget())
    scroll = qobject_cast<QScrollArea*>(w);
  ASSERT_TRUE(scroll);
  counts.last()->setFocus();
  typeInto(counts.last(), "2");
  QTest::keyClick(counts.last(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return closing->closeButton()->hasFocus(); }));
  // The scrolling may follow the focus by an event, so the position is measured only after the
  // queue has run.
  flushEvents();
  // The button's rectangle in the viewport's coordinates. The viewport must contain all of it; a
  // button cut at the edge fails.
  const QRect shown(closing->closeButton()->mapTo(scroll->viewport(), QPoint(0, 0)), closing->closeButton()->size());
  EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
      << "button at " << shown.y() << ".." << shown.bottom() << " of " << scroll->viewport()->height();
}

// At 1024x700 the session's detail pushes the count below the fold: the page opens with
// the keyboard in the count, scrolled into view.
TEST_F(CashPagesTest, TheCountThePageOpensInIsInView) {
  enrol();
  signIn();
  // Switches off the blind count before the page is built. A blind page would show no detail, and
  // the count would not be pushed down.
  await(database().write({QStringLiteral("parameters")}, [](db::SqliteConnection& c) {
    c.exec(QStringLiteral("INSERT OR REPLACE INTO parameters (id, blind_cash_count) VALUES (1, 0)"));
  }));
  // Four payment kinds, all used by the sale below, give the detail a row each and make it long
  // enough to matter.
  addPaymentKind("cash", "Efectivo", true);
  addPaymentKind("debit", "Débito", false);
  addPaymentKind("credit", "Crédito", false);
  addPaymentKind("transfer", "Transferencia", false);
  const auto s = openSession(1'000'000);
  addSale("a", s.id, 2'500'000, {"cash:1000000", "debit:500000", "credit:500000", "transfer:500000"});
  QApplication::setActiveWindow(&window);
  auto* closing = show(new CashClosePage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return closing->detail() != nullptr && closing->closeButton() != nullptr; }));
  QLineEdit* count = closing->amountInput()->totalField()->lineEdit();
  // The test gives the field no focus: the page has to do so by itself once it is built.
  ASSERT_TRUE(waitUntil([&] { return count->hasFocus(); }));
  flushEvents();
  QScrollArea* scroll = nullptr;
  for (QWidget* w = count->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
  ASSERT_TRUE(scroll);
  // As with the close button, the whole field must lie inside the viewport.
  const QRect shown(count->mapTo(scroll->viewport(), QPoint(0, 0)), count->size());
  EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
      << "count at " << shown.y() << ".." << shown.bottom() << " of " << scroll->viewport()->height();
}

TEST_F(CashPagesTest, MovementSheetButtonTextsSavingAndTheListRow) {
  enrol();
  const auto s = openSession(0);
  // A bare widget stands in for the page, so the list is tested without the screens that hold it.
  auto* box = show(new QWidget);
  auto* list = new CashMovementsList(makeCashMovements(scope, s.id), box);
  flushEvents();
  EXPECT_FALSE(list->isVisible()) << "no movements: no space";

  // The future is answered when the sheet goes away: true if a movement was stored, false if it
  // was dismissed.
  QFuture<bool> answer = showCashMovementSheet(&window, scope.read(cashSessionActionsProvider), s.id);
  CashMovementSheet* sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = openOverlayContent<CashMovementSheet>()) != nullptr; }));
  EXPECT_EQ(sheet->saveButton()->text(), "Elige la razón y el monto");
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
  // The chips follow the order of the reasons: 1 is expense, 2 refund and 4 deposit. The button
  // says "ingreso" or "salida" by the direction of the one chosen.
  QTest::mouseClick(sheet->reasonChips()[4], Qt::LeftButton);  // deposit
  typeInto(sheet->amountField()->lineEdit(), "20000");
  EXPECT_EQ(sheet->saveButton()->text(), "Registrar ingreso de $20.000");
  QTest::mouseClick(sheet->reasonChips()[1], Qt::LeftButton);  // expense
  EXPECT_EQ(sheet->saveButton()->text(), "Registrar salida de $20.000");
  // A second click on a checkable button would normally uncheck it, which would leave the sheet
  // without a reason.
  QTest::mouseClick(sheet->reasonChips()[1], Qt::LeftButton);
  EXPECT_TRUE(sheet->reasonChips()[1]->isChecked()) << "tapping the chosen chip keeps it";
  // The reason is still chosen; a missing amount alone is enough to disable the button.
  typeInto(sheet->amountField()->lineEdit(), "");
  EXPECT_EQ(sheet->saveButton()->text(), "Elige la razón y el monto");
  EXPECT_FALSE(sheet->saveButton()->isEnabled());

  // Enter saves only once the reason and the amount are there.
  QTest::keyClick(sheet->amountField()->lineEdit(), Qt::Key_Return);
  flushEvents();
  // The sheet is still open: Return went through the same check as the button.
  EXPECT_FALSE(answer.isFinished());
  QTest::mouseClick(sheet->reasonChips()[2], Qt::LeftButton);  // refund
  typeInto(sheet->amountField()->lineEdit(), "3500");
  typeInto(sheet->detailField(), "boleta 123");
  // Return saves from the detail field as well as from the amount.
  QTest::keyClick(sheet->detailField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return answer.isFinished(); }));
  EXPECT_TRUE(answer.result());
  // The list was built before the movement and is never told of it, so it has to follow the table
  // by itself.
  ASSERT_TRUE(waitUntil([&] { return list->rowTexts().size() == 1; }));
  EXPECT_EQ(list->rowTexts().front(), "Devolución a cliente|boleta 123|" + kMinus + "$3.500");
  EXPECT_TRUE(list->isVisible());

  // Dismissed without saving: false, nothing recorded.
  QFuture<bool> dismissed = showCashMovementSheet(&window, scope.read(cashSessionActionsProvider), s.id);
  ASSERT_TRUE(waitUntil([&] { return openOverlayContent<CashMovementSheet>() != nullptr; }));
  // The last of the open overlays is the sheet just shown.
  ModalOverlay::openOverlays().back()->dismiss();
  ASSERT_TRUE(waitUntil([&] { return dismissed.isFinished(); }));
  EXPECT_FALSE(dismissed.result());
  EXPECT_EQ(count("local_cash_movements"), 1);
}

// The chip keeps only the largest unit, while the header adds the minutes to the hours. From a day
// on both say only the days, so 25 hours read "1 d".
TEST_F(CashPagesTest, TimeOpenTexts) {
  const QDateTime t0(QDate(2026, 3, 5), QTime(9, 0));
  struct Case {
    qint64 minutes;
    const char* chip;
    const char* header;
  };
  for (const auto& c : std::vector<Case>{{25 * 60, "1 d", "1 d"},
                                         {59, "59 min", "59 min"},
                                         {3 * 60 + 7, "3 h", "3 h 7 min"},
                                         {90, "1 h", "1 h 30 min"},
                                         {125, "2 h", "2 h 5 min"},
                                         {0, "0 min", "0 min"}}) {
    // The extra 59 seconds show that a started minute does not count.
    EXPECT_EQ(openSpanShort(t0, t0.addSecs(c.minutes * 60 + 59)), c.chip) << c.minutes;
    EXPECT_EQ(openSpanLong(t0, t0.addSecs(c.minutes * 60 + 59)), c.header) << c.minutes;
  }
  // Amounts are in cents, so 50.000 reads $500. A gain carries a plus, and zero carries no sign.
  EXPECT_EQ(formatSignedCLP(50'000), "+$500");
  EXPECT_EQ(formatSignedCLP(-50'000), kMinus + "$500");
  EXPECT_EQ(formatSignedCLP(0), "$0");
}

// Walks the chip through its states: closed and optional, closed and required, open, and open in a
// narrow window. Text, tone and the route a click asks for have to change together.
TEST_F(CashPagesTest, StatusChipFollowsTheSessionTheSettingAndTheWindowWidth) {
  enrol();
  std::vector<QString> opened;
  window.resize(1024, 700);
  auto* chip = show(new CashStatusChip(scope, [&](const QString& to) { opened.push_back(to); }));
  ASSERT_TRUE(waitUntil([&] { return chip->toolTipText() == "Caja cerrada · Abrir caja"; }));
  EXPECT_EQ(chip->shownText(), "Abrir caja") << "not required: it says how to open it";
  EXPECT_EQ(qobject_cast<StatusDotPill*>(chip->control())->tone(), StatusDotTone::neutral);

  // With an open session now required, the same closed drawer turns from a neutral offer into a
  // warning.
  await(database().write({QStringLiteral("parameters")}, [](db::SqliteConnection& c) {
    c.exec(QStringLiteral("INSERT OR REPLACE INTO parameters (id, require_open_shift) VALUES (1, 1)"));
  }));
  ASSERT_TRUE(waitUntil([&] { return chip->shownText() == "Caja cerrada · Abrir caja"; }));
  EXPECT_EQ(qobject_cast<StatusDotPill*>(chip->control())->tone(), StatusDotTone::warning);
  QTest::mouseClick(chip->control(), Qt::LeftButton);
  EXPECT_EQ(opened, std::vector<QString>{"/cash/open"});

  const QDateTime now = clock->now();
  // openSession sets the clock to the time it is given, so the present has to be put back
  // afterwards. The drawer was opened 90 minutes ago, and with the minute added below the 91
  // minutes read "1 h".
  openSession(0, now.addSecs(-90 * 60));
  clock->setNow(now);
  clock->advance(60'000);  // the chip redraws once a minute
  ASSERT_TRUE(waitUntil([&] { return chip->shownText() == "Caja abierta · 1 h"; }));
  EXPECT_EQ(chip->toolTipText(), "Caja abierta hace 1 h · Cerrar caja");
  EXPECT_EQ(qobject_cast<StatusDotPill*>(chip->control())->tone(), StatusDotTone::ok);
  QTest::mouseClick(chip->control(), Qt::LeftButton);
  EXPECT_EQ(opened.back(), "/cash/close");

  window.resize(800, 600);
  // Asked for again, because the narrow chip shows another kind of control and the pill from
  // before is no longer it.
  ASSERT_TRUE(waitUntil([&] { return chip->shownText().isEmpty(); })) << "narrow: the open lock button";
  auto* button = qobject_cast<StatusDotButton*>(chip->control());
  ASSERT_TRUE(button);

  // The padlock is the button's own drawing: a theme switch draws it again in the new
  // colours, never the kit icon the button was made with.
  const auto shows = [&](const QIcon& icon) {
    // Compares the drawn pixels, since two icons made separately are different objects even when
    // they look alike.
    return button->icon().pixmap(24, 24).toImage() == icon.pixmap(24, 24).toImage();
  };
  // Dark first and light last, so the theme, which is global, is light again when the test ends.
  for (const AppTheme& theme : {AppTheme::dark(), AppTheme::light()}) {
    applyAppTheme(theme);
    flushEvents();
    EXPECT_TRUE(shows(cashIcon(CashIcon::lockOpen, theme.colors.onSurface, 24))) << theme.isDark();
    EXPECT_FALSE(shows(appIcon(AppIcon::savings, theme.colors.onSurface, 24))) << theme.isDark();
  }
}

TEST_F(CashPagesTest, HistoryCardsTitleBadgeAndReprint) {
  // No terminal is enrolled, and the history is simply empty rather than an error.
  auto* empty = show(new CashHistoryPage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return empty->shown() == CashHistoryPage::Shown::empty; }));
  delete page;
  page = nullptr;

  enrol();
  // Written past the actions, because they could not produce a closed session without a count. The
  // rows close at ever earlier times from s1 to s4, so the cards come in that order. The times are
  // seconds made from local time and read back as local time, so the title does not depend on the
  // machine's zone.
  exec("INSERT INTO local_shifts (id, store_id, device_id, cashier_id, opened_at, closed_at, counted_cash_cents, "
       "expected_cash_cents, difference_cents, closing_notes) VALUES "
       "('s1', 'store-1', 'dev-1', 'u', " +
       QString::number(QDateTime(QDate(2026, 3, 5), QTime(9, 3)).toSecsSinceEpoch()) + ", " +
       QString::number(QDateTime(QDate(2026, 3, 5), QTime(18, 40)).toSecsSinceEpoch()) +
       ", NULL, NULL, NULL, ''), "
       "('s2', 'store-1', 'dev-1', 'u', 0, 100, 3150000, 3200000, -50000, 'faltó sencillo'), "
       "('s3', 'store-1', 'dev-1', 'u', 0, 50, 120000, 100000, 20000, NULL), "
       "('s4', 'store-1', 'dev-1', 'u', 0, 10, 100000, 100000, 0, NULL)");
  auto* p = show(new CashHistoryPage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return p->shown() == CashHistoryPage::Shown::list; }));
  ASSERT_EQ(p->cards().size(), 4);
  auto* first = p->cards()[0];
  EXPECT_EQ(first->titleLabel()->text(), "05/03 09:03 → 18:40");
  EXPECT_EQ(first->badge()->text(), "Sin conteo");
  // Missing figures are shown as $0; the badge is what tells them from a real count of nothing.
  EXPECT_EQ(first->amountsLabel()->text(), "Contado $0 · esperado $0");
  EXPECT_EQ(first->notesLabel(), nullptr) << "an empty note is not shown";
  // The badge carries the sign of the stored difference: -50.000 cents is a shortage of $500, and
  // s3 has $200 too much.
  EXPECT_EQ(p->cards()[1]->badge()->text(), kMinus + "$500");
  EXPECT_EQ(p->cards()[1]->amountsLabel()->text(), "Contado $31.500 · esperado $32.000");
  ASSERT_TRUE(p->cards()[1]->notesLabel());
  EXPECT_EQ(p->cards()[1]->notesLabel()->text(), "faltó sencillo");
  EXPECT_EQ(p->cards()[2]->badge()->text(), "+$200");
  EXPECT_EQ(p->cards()[3]->badge()->text(), "Cuadra");

  printer->outcome = PrintOutcome::noPrinter;
  EXPECT_EQ(p->cards()[1]->reprintButton()->toolTip(), "Reimprimir arqueo");
  // A reprint reports its outcome, unlike the print that follows a close.
  QTest::mouseClick(p->cards()[1]->reprintButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return snack() == "No se imprimió: el terminal no tiene impresora configurada."; }));
  // Exactly one print, with the id of the card that was clicked.
  EXPECT_EQ(printer->printed, std::vector<QString>{"s2"});
}

// A theme switched while a count is on screen, on its result and on the history paints
// them as if they had been opened in the new theme: nothing keeps the colours it was
// built with.
TEST_F(CashPagesTest, CountResultAndHistoryTakeTheColoursOfAThemeSwitchedTo) {
  // The theme is global, so the starting point is set and not assumed.
  applyAppTheme(AppTheme::light());
  const AppTheme light = AppTheme::light();
  const AppTheme dark = AppTheme::dark();
  // Whether a widget's rule fills it with `c` ("background") or writes in it ("color").
  const auto ruled = [](QWidget* w, const QString& property, const QColor& c) {
    const QString sheet = w->styleSheet().toLower();
    return sheet.contains(property + ": " + c.name()) || sheet.contains(property + ": " + c.name(QColor::HexArgb));
  };
  const auto filled = [&](QWidget* w, const QColor& c) { return ruled(w, "background", c); };
  const auto inked = [&](QWidget* w, const QColor& c) { return ruled(w, "color", c); };
  enrol();
  const auto s = openSession(1'000'000);
  // Gives the page a "+$5.000" row, whose colour is checked after the switch.
  await(scope.read(cashSessionActionsProvider)->registerMovement(500'000, QString(), CashMovementReason::deposit, s.id));
  auto* p = show(new CashClosePage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return p->closeButton() != nullptr && p->findChild<CashMovementsList*>(); }));
  p->amountInput()->setMode(CashAmountInput::Mode::denominations);
  // Waits for the row itself, since the list can be there before its movements are read.
  ASSERT_TRUE(waitUntil([&] {
    for (auto* l : p->findChildren<QLabel*>())
      if (l->text() == "+$5.000") return true;
    return false;
  }));

  // Switched while the count is on screen with the grid open, so the widgets already built have to
  // repaint.
  applyAppTheme(dark);
  flushEvents();
  auto* header = p->findChild<CashSessionHeader*>();
  ASSERT_TRUE(header);
  EXPECT_TRUE(filled(header, dark.colors.surface)) << header->styleSheet().toStdString();
  // Found by its object name, as it is a plain frame.
  auto* total = p->findChild<QFrame*>("CashCountedTotal");
  ASSERT_TRUE(total);
  EXPECT_TRUE(filled(total, dark.colors.primaryContainer)) << total->styleSheet().toStdString();
  for (auto* l : p->findChildren<QLabel*>())
    if (l->text() == "+$5.000") {
      EXPECT_TRUE(inked(l, dark.colors.primary)) << l->styleSheet().toStdString();
    }
  // The sizes are those of the icons on their buttons. The colour comes from the pixels, because
  // an icon keeps no colour that could be asked for.
  EXPECT_EQ(cashIconInk(p->movementButton()->icon(), 18).name(), dark.colors.primary.name());
  EXPECT_EQ(cashIconInk(p->closeButton()->icon(), 20).name(), dark.colors.onPrimary.name());

  p->amountInput()->setMode(CashAmountInput::Mode::total);
  // The drawer should hold 10.000 + 5.000 = 15.000, so 14.000 is a shortage, and the banner takes
  // the error colours.
  typeInto(p->amountInput()->totalField()->lineEdit(), "14000");
  QTest::mouseClick(p->closeButton(), Qt::LeftButton);
  CashCloseConfirm* confirm = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (confirm = openOverlayContent<CashCloseConfirm>()) != nullptr; }));
  QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return p->phase() == CashClosePage::Phase::result; }));
  auto* banner = p->resultView()->findChild<CashDifferenceBanner*>();
  ASSERT_TRUE(banner);
  EXPECT_TRUE(filled(banner, dark.colors.errorContainer)) << banner->styleSheet().toStdString();
  // Now the other way round: a result built in the dark theme has to turn light.
  applyAppTheme(light);
  flushEvents();
  EXPECT_TRUE(filled(banner, light.colors.errorContainer)) << banner->styleSheet().toStdString();
  EXPECT_EQ(cashIconInk(p->printButton()->icon(), 20).name(), light.colors.primary.name());
  // The closed page goes before the history takes its place, and the null keeps TearDown from
  // deleting it again should the test stop in between.
  delete page;
  page = nullptr;

  auto* history = show(new CashHistoryPage(scope, [&] { ++left; }));
  ASSERT_TRUE(waitUntil([&] { return history->shown() == CashHistoryPage::Shown::list; }));
  ASSERT_EQ(history->cards().size(), 1);
  applyAppTheme(dark);
  flushEvents();
  auto* card = history->cards().front();
  EXPECT_TRUE(filled(card, dark.colors.surface)) << card->styleSheet().toStdString();
  // The badge repeats the shortage's error colours on the card of the session just closed.
  EXPECT_TRUE(filled(card->badge(), dark.colors.errorContainer)) << card->badge()->styleSheet().toStdString();
  EXPECT_EQ(cashIconInk(card->reprintButton()->icon(), 22).name(), dark.colors.onSurfaceVariant.name());
  // Leaves the light theme behind for the tests that follow.
  applyAppTheme(light);
  flushEvents();
}

}  // namespace
}  // namespace morvia
