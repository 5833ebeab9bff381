// One sale from end to end in the process, as the program puts it together: the "/pos"
// entry page over a real SQLite file with a catalogue and the terminal's price list, a
// barcode arriving as a reader's burst through the application-wide key filter, a
// weighed product from its scale label, a line removed and brought back with Ctrl+Z,
// the checkout dialog paid in cash with change, the sale completed sheet; then the rows
// the sale left and the upload the sync engine sent to the loopback test server. The
// boleta itself is the suite's stand-in: signing needs the keychain.
#include "core/widgets/modal_overlay.h"
#include "core/widgets/once_per_intent.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/snack_bar.h"
#include "database/app_database.h"
#include "database/daos/promotions_dao.h"
#include "features/pos/presentation/checkout/checkout_dialog.h"
#include "features/pos/presentation/pages/pos_entry_page.h"
#include "features/pos/presentation/pages/pos_page_hooks.h"
#include "features/printing/presentation/ticket_preview_dialog.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "hardware/scanner/scanner_key_capture.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/sync_engine/data/sync_push_bindings.h"
#include "grpc/sync_push_endpoints.h"
#include "pos_page_fixture.h"
#include "proto/sale.pb.h"

#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {
namespace {

using test::flushEvents;
using test::waitUntil;

const QString kMilkBarcode = QStringLiteral("7801234567894");
// "2", an unused digit, PLU 00123, $6.495 printed by the scale, check digit.
const QString kCheeseLabel = QStringLiteral("2000123064956");

class PosSaleFlowTest : public test::PosPageFixture {
 protected:
  void SetUp() override {
    PosPageFixture::SetUp();
    // The upload as the program binds it.
    bindSyncPush(scope);
    seed({{.id = "p-milk", .name = "Leche entera 1 L", .priceCents = 119000, .sku = "LECHE1", .barcode = kMilkBarcode},
          {.id = "p-cheese",
           .name = "Queso gauda",
           .priceCents = 1299000,
           .sku = "QUESO",
           .saleType = "weight",
           .priceUnit = "kg",
           .scalePlu = "123"}});
    // The terminal's price list sells the milk below its catalogue price.
    db::PriceListItemsCompanion listed;
    listed.orgId = QStringLiteral("o1");
    listed.kind = QStringLiteral("product");
    listed.itemId = QStringLiteral("p-milk");
    listed.priceListId = QStringLiteral("pl-centro");
    listed.unitPriceCents = 99000;
    listed.netPriceCents = 83193;
    listed.active = true;
    listed.updatedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    const auto failure = test::posFailureOf(database().priceListDao().upsertAll({listed}));
    ASSERT_FALSE(failure) << failure->detail().toStdString();
  }

  // The page of "/pos" as the route table builds it, in a window of `size`.
  PosPage& openEntry(QSize size = QSize(1024, 700)) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* entry = new PosEntryPage(scope, *router, window.get());
    layout->addWidget(entry);
    window->resize(size);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    page = entry->posPage();
    EXPECT_TRUE(page);
    EXPECT_TRUE(waitUntil([&] { return pos().terminalId() == QStringLiteral("d1"); }));
    flushEvents();
    return *page;
  }

  // A reader's burst: every key of `code` and Enter with no time between them, sent to
  // the window as the platform delivers keys (the key filter listens there).
  void scanBurst(const QString& code) {
    QWindow* target = window->windowHandle();
    for (const QChar c : code) QTest::keyClick(target, Qt::Key(c.toLatin1()), Qt::NoModifier);
    QTest::keyClick(target, Qt::Key_Return);
  }

  CheckoutDialog* openDialog() const {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays())
      if (auto* view = overlay->findChild<CheckoutDialog*>()) return view;
    return nullptr;
  }
  QWidget* completedSheet() const {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays())
      if (auto* sheet = overlay->findChild<QWidget*>(QStringLiteral("SaleCompletedSheet"))) return sheet;
    return nullptr;
  }
  QString column(const QString& sql) { return queryOne(sql); }

  test::SaleStore uploads{server};
};

// A double click on "Cobrar $…" at 1024x700 charges once, and its second press, which
// lands on the panel the charge opened ("Venta cobrada", with "Configurar impresora" on a
// terminal without a printer), presses nothing there: the program stays on the selling
// screen with the sale done.
TEST_F(PosSaleFlowTest, ADoubleClickOnChargeChargesOnceAndStaysOnTheSellingScreen) {
  setIntentClock(clock);
  struct Forget {
    ~Forget() { setIntentClock(nullptr); }
  } forget;
  auto hooks = std::make_shared<PosPageHooks>();
  hooks->ticketPreview = [this](QWidget* context, const TicketPreviewRequest& request) {
    return showTicketPreview(scope, context, request.saleId, request.outcome, request.dtePending, request.title)
        .then(QtFuture::Launch::Sync, [](const std::optional<TicketPreviewResult>& result) {
          TicketPreviewAnswer answer;
          if (result && result->kind == TicketPreviewResult::Kind::configurePrinter)
            answer.kind = TicketPreviewAnswer::Kind::configurePrinter;
          return answer;
        });
  };
  scope.overrideValue(posPageHooksProvider, hooks);
  printer->answer = PrintOutcome::noPrinter;
  PosPage& p = openEntry();
  const QString at = router->location();
  p.codeField()->setFocus();
  scanBurst(kMilkBarcode);
  ASSERT_TRUE(waitUntil([&] { return pos().state().items.size() == 1; }));
  QTest::keyClick(p.codeField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return openDialog() != nullptr; }));
  CheckoutDialog* dialog = openDialog();
  ASSERT_TRUE(waitUntil([&] { return dialog->chargeButton()->hasFocus(); }));
  QTest::keyClick(dialog->chargeButton(), Qt::Key_F2);
  ASSERT_TRUE(waitUntil([&] { return dialog->amountEdit() && dialog->amountEdit()->hasFocus(); }));
  clock->advance(kIntentSettleMs);
  QPushButton* charge = dialog->chargeButton();
  ASSERT_TRUE(charge->text().startsWith(QStringLiteral("Cobrar $"))) << charge->text().toStdString();
  const QPoint spot = charge->mapToGlobal(charge->rect().center());

  QTest::mouseClick(charge, Qt::LeftButton);
  const auto preview = [] {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays())
      if (overlay->findChild<TicketPreviewPanel*>()) return overlay;
    return static_cast<ModalOverlay*>(nullptr);
  };
  ASSERT_TRUE(waitUntil([&] { return preview() != nullptr; }));
  flushEvents();
  // The double click's second press, where the pointer still is: on what the panel shows there.
  clock->advance(250);
  ModalOverlay* top = ModalOverlay::openOverlays().last();
  QWidget* under = top->childAt(top->mapFromGlobal(spot));
  ASSERT_TRUE(qobject_cast<QAbstractButton*>(under)) << "nothing to press under the pointer";
  EXPECT_EQ(qobject_cast<QAbstractButton*>(under)->text(), QStringLiteral("Configurar impresora"));
  QTest::mouseDClick(under, Qt::LeftButton, {}, under->mapFromGlobal(spot));
  QTest::mouseRelease(under, Qt::LeftButton, {}, under->mapFromGlobal(spot));
  flushEvents();
  EXPECT_EQ(router->location(), at) << "the second press left the selling screen";
  EXPECT_TRUE(preview()) << "the panel stays to be read";
  EXPECT_EQ(column("SELECT COUNT(*) FROM local_sales WHERE status = 'completed'"), "1");
  EXPECT_TRUE(pos().state().items.isEmpty());

  clock->advance(kIntentSettleMs);
  QPushButton* done = nullptr;
  for (QPushButton* b : preview()->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Listo (Enter)")) done = b;
  ASSERT_TRUE(done);
  QTest::mouseClick(done, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return preview() == nullptr; }));
  EXPECT_EQ(router->location(), at);
}

TEST_F(PosSaleFlowTest, ScanWeighRemoveUndoPayCashAndTheSaleIsStoredAndUploaded) {
  PosPage& p = openEntry();
  ASSERT_TRUE(p.scannerCapture()->isAttached());

  // The reader types while no field has the keyboard: the key filter takes the burst
  // and the milk comes in at its list price.
  p.codeField()->clearFocus();
  window->setFocus();
  flushEvents();
  ASSERT_FALSE(p.codeField()->hasFocus());
  scanBurst(kMilkBarcode);
  ASSERT_TRUE(waitUntil([&] { return pos().state().items.size() == 1; }));
  flushEvents();
  EXPECT_EQ(pos().state().items[0].product->id, "p-milk");
  EXPECT_EQ(pos().state().items[0].unitPriceCents(), 99000) << "the price list's price";
  EXPECT_TRUE(p.codeField()->text().isEmpty()) << "the code does not stay in the field";

  // The scale label of a piece of cheese: 0.5 kg at $12.990 the kilo.
  scanBurst(kCheeseLabel);
  ASSERT_TRUE(waitUntil([&] { return pos().state().items.size() == 2; }));
  flushEvents();
  ASSERT_EQ(pos().state().items[1].product->id, "p-cheese");
  ASSERT_TRUE(pos().state().items[1].weightQty.has_value());
  EXPECT_DOUBLE_EQ(*pos().state().items[1].weightQty, 0.5);
  EXPECT_EQ(pos().state().totalCents(), 99000 + 649500);

  // Delete from the empty field removes the line under the cursor (the cheese, just
  // added); Ctrl+Z brings it back where it was.
  p.codeField()->setFocus();
  QTest::keyClick(p.codeField(), Qt::Key_Delete);
  ASSERT_TRUE(waitUntil([&] { return pos().state().items.size() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(p.cartPanel()) != nullptr; }));
  QTest::keyClick(p.codeField(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return pos().state().items.size() == 2; }));
  flushEvents();
  EXPECT_EQ(pos().state().items[1].product->id, "p-cheese");
  EXPECT_EQ(pos().state().totalCents(), 748500);

  // Enter in the empty field opens checkout; F2 takes cash, 10.000 received.
  QTest::keyClick(p.codeField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return openDialog() != nullptr; }));
  CheckoutDialog* dialog = openDialog();
  ASSERT_TRUE(waitUntil([&] { return dialog->chargeButton()->hasFocus(); })) << "no kind chosen yet: the charge button";
  QTest::keyClick(dialog->chargeButton(), Qt::Key_F2);
  ASSERT_TRUE(waitUntil([&] { return dialog->amountEdit() && dialog->amountEdit()->hasFocus(); }));
  QTest::keyClicks(dialog->amountEdit(), QStringLiteral("10000"));
  QTest::keyClick(dialog->amountEdit(), Qt::Key_Return);
  // Enter took the cash; once the sale is covered the same key charges it, from the
  // field or from the charge button, whichever has the keyboard now.
  ASSERT_TRUE(waitUntil([&] { return completedSheet() || (openDialog() && !openDialog()->isBusy()); }));
  if (!completedSheet()) {
    ASSERT_EQ(pos().state().items.size(), 2) << "the sale is still in the cart";
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog->chargeButton(), Qt::Key_Return);
  }

  // The sale completed sheet shows the change to hand over; Enter closes it.
  ASSERT_TRUE(waitUntil([&] { return completedSheet() != nullptr; })) << dialog->errorText().toStdString();
  QWidget* sheet = completedSheet();
  auto* change = sheet->findChild<QLabel*>(QStringLiteral("SaleCompletedChange"));
  ASSERT_TRUE(change);
  EXPECT_EQ(change->text(), "$2.515");
  EXPECT_FALSE(openDialog()) << "the checkout closed with the sale";
  QTest::keyClick(sheet->findChild<QPushButton*>(QStringLiteral("SaleCompletedDone")), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return completedSheet() == nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return p.codeField()->hasFocus(); })) << "back to the code field for the next customer";
  EXPECT_TRUE(pos().state().items.isEmpty());

  // The stored sale.
  const QString saleId = column("SELECT id FROM local_sales WHERE status = 'completed'");
  ASSERT_NE(saleId, "NO ROW");
  EXPECT_EQ(column("SELECT COUNT(*) FROM local_sales"), "1") << "no second active sale left behind";
  const QString sale = QStringLiteral(" FROM local_sales WHERE id = '%1'").arg(saleId);
  EXPECT_EQ(column("SELECT total_cents" + sale), "748500");
  EXPECT_EQ(column("SELECT doc_type" + sale), "boleta_afecta");
  EXPECT_EQ(column("SELECT device_id || '/' || store_id" + sale), "d1/st1");
  EXPECT_NE(column("SELECT sold_at" + sale), "NULL");
  EXPECT_EQ(column("SELECT total_net_cents + tax_cents" + sale), "748500") << "net and tax make up the total";

  const QString lines = QStringLiteral(" FROM local_sale_items WHERE sale_id = '%1'").arg(saleId);
  EXPECT_EQ(column("SELECT COUNT(*)" + lines), "2");
  EXPECT_EQ(column("SELECT unit_price_cents || ' x' || quantity || ' = ' || line_total_cents" + lines +
                   " AND product_id = 'p-milk'"),
            "99000 x1 = 99000");
  EXPECT_EQ(column("SELECT weight_qty || ' ' || weight_unit || ' = ' || line_total_cents" + lines +
                   " AND product_id = 'p-cheese'"),
            "0.5 kg = 649500");

  const QString payments = QStringLiteral(" FROM local_payments WHERE sale_id = '%1'").arg(saleId);
  EXPECT_EQ(column("SELECT COUNT(*)" + payments), "1");
  EXPECT_EQ(column("SELECT method || ' ' || amount_cents || ' ' || change_cents" + payments), "cash 748500 251500");

  // The boleta was asked for this sale once (signing needs the keychain and its own
  // suite), and the folios of its type were checked before charging.
  EXPECT_EQ(boletas->issued, QStringList{saleId});
  EXPECT_EQ(folios->asked, QList<int>{39});

  // The sync engine uploaded it once to the server, and marked it synced.
  ASSERT_TRUE(waitUntil([&] { return column("SELECT sync_status" + sale) == "synced"; }));
  EXPECT_EQ(uploads.storedIds(), std::vector<std::string>{saleId.toStdString()});
  EXPECT_NE(column("SELECT IFNULL(server_id, '')" + sale), "");
  const sale::CreateSaleRequest sent = uploads.stored(saleId.toStdString());
  EXPECT_EQ(sent.device_id(), "d1");
  EXPECT_EQ(sent.total_cents(), 748500);
  EXPECT_EQ(sent.total_net_cents() + sent.tax_cents(), 748500);
  ASSERT_EQ(sent.items_size(), 2);
  EXPECT_EQ(sent.items(0).product_id(), "p-milk");
  EXPECT_EQ(sent.items(0).quantity(), 1);
  EXPECT_EQ(sent.items(0).unit_price_cents(), 99000);
  EXPECT_EQ(sent.items(1).product_id(), "p-cheese");
  EXPECT_DOUBLE_EQ(sent.items(1).weight_qty(), 0.5);
  EXPECT_EQ(sent.items(1).weight_unit(), "kg");
  ASSERT_EQ(sent.payments_size(), 1);
  EXPECT_EQ(sent.payments(0).method(), "cash");
  EXPECT_EQ(sent.payments(0).amount_cents(), 748500);
  EXPECT_FALSE(sent.sold_at().empty());
}

}  // namespace
}  // namespace morvia
