// The purchase and supplier screens as real widgets under the offscreen platform, against
// the loopback test server: the lists, the supplier form, the order editor's steps and
// saves, and the goods reception with its confirmation. Screenshots go to the temporary
// folder.
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/session/api_clients.h"
#include "core/theme/app_theme.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/form_row.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/list_state_view.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/snack_bar.h"
#include "features/purchases/presentation/pages/purchase_form_page.h"
#include "features/purchases/presentation/pages/purchase_reception_page.h"
#include "features/purchases/presentation/pages/purchases_page.h"
#include "features/purchases/presentation/pages/supplier_form_page.h"
#include "features/purchases/presentation/pages/supplier_route_page.h"
#include "features/purchases/presentation/pages/suppliers_page.h"
#include "features/purchases/presentation/providers/purchase_providers.h"
#include "features/purchases/presentation/widgets/purchase_form_widgets.h"
#include "features/purchases/presentation/widgets/purchases_list_frame.h"
#include "features/purchases/purchases_registration.h"
#include "grpc/grpc_test_server.h"
#include "proto/product.pb.h"
#include "proto/stock.pb.h"
#include "proto/store.pb.h"
#include "purchase_messages.h"
#include "rut_cases.h"
#include "screens/screen_capture.h"
#include "screens/test_windows.h"
#include "terminal/terminal_scope_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace morvia::test {
namespace {

// The reception's confirmation once it opens, or null.
QWidget* receptionConfirmation() {
  // Filled by the lambda while it polls, so it is still null if the wait runs out. The open
  // overlays are searched again on each poll because the dialog appears some time after the click.
  QWidget* dialog = nullptr;
  waitUntil([&] {
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (auto* d = o->findChild<QWidget*>("ConfirmReceptionDialog")) dialog = d;
    return dialog != nullptr;
  });
  return dialog;
}

const std::string kP = "/purchase.PurchaseService/";
const std::string kS = "/supplier.SupplierService/";

// Each test drives real pages over real providers, with only the network end replaced by the
// loopback server. A test registers its replies first, hosts a page through windows, waits for the
// page to show the data, and then reads both the widgets and the requests that the server
// recorded.
class PurchasesPagesTest : public TerminalScopeFixture {
 protected:
  // The reception sheet opened over `host` once its lines and locations are loaded, or
  // nullptr when it never was.
  static PurchaseReceptionPage* loadedReception(QWidget* host) {
    // The page may sit in the host's window or inside an overlay, so both places are searched. It
    // can be found while it is still loading, so finding it is not enough: the view must be loaded
    // and the location box built before a test may touch the fields.
    PurchaseReceptionPage* page = nullptr;
    const auto loaded = [&] {
      page = host->window()->findChild<PurchaseReceptionPage*>();
      for (ModalOverlay* o : ModalOverlay::openOverlays())
        if (!page) page = o->findChild<PurchaseReceptionPage*>();
      return page && page->view() == PurchaseReceptionPage::View::loaded && page->locationBox();
    };
    // A page that was found but did not finish loading also gives nullptr, so callers need just
    // one check.
    return waitUntil(loaded) ? page : nullptr;
  }

  // Prepares a signed-in user on a terminal enrolled in store "st-1", plus the supplier, location
  // and store answers that the pages ask for. The client override comes before any page is built,
  // so the pages' providers reach the loopback server. Tests replace single replies later when
  // they need other data.
  void SetUp() override {
    TerminalScopeFixture::SetUp();
    applyAppTheme(AppTheme::light());
    scope.overrideValue(apiClientsProvider, std::make_shared<ApiClients>(server.channel(), InterceptorList{}));
    signInUser("org-1", "u-7", "Ana");
    enrolTerminal("dev-1", "st-1");
    router = std::make_shared<AppRouter>(
        [] {
          RedirectInputs in;
          // Signed in, enrolled and with no permission redirect: nothing sends the router to
          // another address than the one a test opens.
          in.signedIn = true;
          in.enrolled = true;
          in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
          return in;
        },
        appRoutes(), QStringLiteral("/purchases"));
    supplier::ListSuppliersResponse suppliers;
    *suppliers.add_suppliers() = supplierItem("sup-1", "Distribuidora Sur");
    *suppliers.add_suppliers() = supplierItem("sup-2", "Lácteos del Norte");
    *suppliers.add_suppliers() = supplierItem("sup-9", "Antiguo", false);
    // Three suppliers, the last one inactive. The supplier list shows all of them, while the order
    // editor must offer only the two active ones.
    suppliers.set_total(3);
    server.reply(kS + "ListSuppliers", suppliers);
    stock::ListLocationsResponse locations;
    auto* bodega = locations.add_locations();
    bodega->set_id("loc-1");
    bodega->set_store_id("st-1");
    bodega->set_name("Bodega");
    bodega->set_code("BOD");
    bodega->set_type("warehouse");
    bodega->set_active(true);
    server.reply("/stock.StockService/ListLocations", locations);
    store::GetStoresByOrgResponse stores;
    auto* st = stores.add_stores();
    st->set_id("st-1");
    st->set_name("Centro");
    server.reply("/store.StoreService/GetStoresByOrg", stores);
  }
  // The windows are cleared first, while the scope and the router their pages were built with are
  // still there.
  void TearDown() override {
    windows.clear();
    TerminalScopeFixture::TearDown();
  }

  // Reads the newest request on a full path. A missing call is reported without stopping the test,
  // and the empty request returned then makes the field checks fail as well.
  template <class R>
  R last(const std::string& path) {
    const auto calls = server.callsTo(path);
    EXPECT_FALSE(calls.empty()) << path;
    return calls.empty() ? R() : calls.back().request<R>();
  }

  // Gives empty text while no bar is showing, so a wait can compare it from the first poll on.
  static QString snack(QWidget* w) {
    SnackBar* bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
  }

  // Pending events run first so that the picture shows the finished layout. The whole window is
  // grabbed, with any open dialog over it, and not just the widget passed in.
  void shot(QWidget* w, const char* name) {
    flushEvents();
    grabWithOverlays(w->window()).save(QDir::temp().filePath(name));
  }

  // Without a purchase the editor starts a new order. With a summary it has to load the rest
  // through GetPurchase, so such tests register that answer or a failure beforehand.
  PurchaseFormPage* showEditor(std::optional<PurchaseSummaryEntity> purchase) {
    auto* page = new PurchaseFormPage(scope, std::move(purchase));
    windows.host(page, 760, 880);
    return page;
  }

  void replyDetail(const std::string& status) {
    purchase::PurchaseDetailResponse answer;
    *answer.mutable_purchase() = purchaseDetail(status);
    server.reply(kP + "GetPurchase", answer);
  }

  // The orders list holding one pending order, shown in the active window with its card
  // ready to receive; null when it did not come.
  PurchasesPage* listOfOnePendingOrder() {
    purchase::ListPurchasesResponse answer;
    *answer.add_purchases() = purchaseDetail("pending").summary();
    answer.set_total(1);
    server.reply(kP + "ListPurchases", answer);
    // The list answer holds summaries only. Opening or receiving the order asks for its lines, so
    // the detail must be ready too.
    replyDetail("pending");
    auto* page = new PurchasesPage(scope, *router);
    windows.host(page, 1024, 700);
    // Qt reports a focus widget only for the active window, and the tests that use this list check
    // where the keyboard is.
    QApplication::setActiveWindow(page->window());
    const bool ready = waitUntil([&] { return page->cards().size() == 1 && page->cards()[0]->receiveButton(); });
    return ready ? page : nullptr;
  }

  // Carries only what identifies the order, with no lines, dates or amounts. Whatever else a page
  // shows or sends must come from the detail it loads.
  static PurchaseSummaryEntity summary(const QString& status) {
    PurchaseSummaryEntity s;
    s.id = "po-1";
    s.purchaseNumber = "OC-0007";
    s.status = status;
    s.storeId = "st-1";
    s.supplierName = "Distribuidora Sur";
    return s;
  }

  // The page the registered feature builds for `location`, hosted at the editor's size.
  QWidget* pageAt(const QString& location) {
    // The registry is built on first use and kept for further addresses in the same test. The
    // router is put in the scope before the feature registers, so that the pages it builds can
    // navigate with the router the test inspects.
    if (!pages) {
      scope.overrideValue(routerProvider, router);
      pages = std::make_unique<PageRegistry>();
      registerPurchasesFeature(scope, *pages);
    }
    // An address without a route gives a reported failure and a null page, which the callers' own
    // null checks then stop on.
    const auto match = matchLocation(appRoutes(), location);
    EXPECT_TRUE(match) << location.toStdString();
    QWidget* page = match ? pages->buildPage(scope, *match) : nullptr;
    if (page) windows.host(page, 760, 880);
    return page;
  }

  static void closeWithItsBar(QWidget* page) {
    flushEvents();  // a part put in a shown page shows on the next turn
    QToolButton* close = nullptr;
    // The close button is found by its tooltip, and hidden ones are skipped because a click on
    // them would not count as the user's. The assertion below leaves only this helper, not the
    // calling test.
    for (auto* b : page->findChildren<QToolButton*>()) {
      if (b->toolTip() == "Cerrar" && b->isVisible()) close = b;
    }
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
  }

  GrpcTestServer server;
  std::shared_ptr<AppRouter> router;
  std::unique_ptr<PageRegistry> pages;
  TestWindows windows;
};

TEST_F(PurchasesPagesTest, SuppliersListSearchAndForm) {
  auto* page = new SuppliersPage(scope, *router);
  windows.host(page, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return page->cards().size() == 3; }));
  EXPECT_EQ(page->frame()->countLabel()->text(), "3 proveedores");
  // Cards follow the order of the answer, so index 2 is the inactive supplier.
  EXPECT_TRUE(page->cards()[2]->showsInactivePill());
  shot(page, "morvia_purchases_suppliers.png");

  // The reply is changed before typing, so any search fetched from here on finds nothing.
  server.reply(kS + "ListSuppliers", supplier::ListSuppliersResponse());
  QTest::keyClicks(page->frame()->searchField(), "zz");
  // One fetch per change: the message can show for "z" before the fetch for "zz" is in,
  // and the server's threads may record the two calls in either order.
  ASSERT_TRUE(waitUntil([&] {
    const auto calls = server.callsTo(kS + "ListSuppliers");
    return page->frame()->states()->emptyLabel()->text() == "Sin resultados para esta búsqueda." &&
           std::any_of(calls.begin(), calls.end(), [](const auto& call) {
             return call.template request<supplier::ListSuppliersRequest>().search() == "zz";
           });
  }));

  page->openFormFor(std::nullopt);
  SupplierFormPage* form = page->openForm();
  ASSERT_TRUE(form);
  // A new supplier has no active switch, because there is no stored state to turn off yet.
  EXPECT_EQ(form->activeSwitch(), nullptr);
  // The name is still empty and the address has no domain ending. Both errors must appear after
  // one click, and nothing may be sent.
  form->emailField()->setText("ana@sur");
  QTest::mouseClick(form->submitButton(), Qt::LeftButton);
  EXPECT_EQ(form->nameField()->errorText(), "El nombre es obligatorio");
  EXPECT_EQ(form->emailField()->errorText(), "Email inválido");
  EXPECT_TRUE(server.callsTo(kS + "CreateSupplier").empty());
  // The server refuses the RUT after a click on the button: the keyboard goes to the RUT.
  server.fail(kS + "CreateSupplier", grpc::StatusCode::INVALID_ARGUMENT, "RUT inválido");
  form->nameField()->setText("Frutas Ana");
  form->emailField()->setText("");
  form->taxIdField()->setText("11.111.111-1");
  // The keyboard starts on the button, so finding it in the RUT field afterwards shows that the
  // refusal moved it there.
  form->submitButton()->setFocus();
  QTest::mouseClick(form->submitButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return snack(form) == "RUT inválido"; }));
  // Lets a focus change that is still queued take effect before it is read.
  flushEvents();
  EXPECT_EQ(QApplication::focusWidget(), form->taxIdField()->lineEdit());
  supplier::SupplierResponse created;
  *created.mutable_supplier() = supplierItem("sup-3", "Frutas Ana");
  server.reply(kS + "CreateSupplier", created);
  // The outer spaces must be gone in the request, and an email of spaces alone counts as blank: it
  // is sent empty and not refused as invalid.
  form->nameField()->setText("  Frutas Ana ");
  form->emailField()->setText("   ");
  form->taxIdField()->setText(" 76543210-3 ");
  QTest::mouseClick(form->submitButton(), Qt::LeftButton);
  // The form closes only after the server has accepted, so its absence also means that the request
  // has been recorded.
  ASSERT_TRUE(waitUntil([&] { return !page->openForm(); }));
  const auto sent = last<supplier::CreateSupplierRequest>(kS + "CreateSupplier");
  EXPECT_EQ(sent.name(), "Frutas Ana");
  EXPECT_EQ(sent.email(), "");
  EXPECT_EQ(sent.tax_id(), "76543210-3");
}

// A RUT whose check character does not fit its body is refused under the field, with the
// keyboard in it, and nothing is sent; a valid one is sent as typed. A blank RUT is allowed.
TEST_F(PurchasesPagesTest, TheSupplierFormChecksTheRutDigitBeforeSending) {
  supplier::SupplierResponse created;
  *created.mutable_supplier() = supplierItem("sup-3", "Frutas Ana");
  server.reply(kS + "CreateSupplier", created);
  auto* page = new SuppliersPage(scope, *router);
  windows.host(page, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return page->cards().size() == 3; }));
  std::vector<RutCase> cases(std::begin(kRutCases), std::end(kRutCases));
  // The blank RUT is added here as a valid case because the field is optional.
  cases.push_back({"", true});
  for (const RutCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // The server keeps its calls through the whole loop, so each case compares with the count it
    // started from: one more for a valid RUT, the same for a refused one.
    const size_t sentBefore = server.callsTo(kS + "CreateSupplier").size();
    page->openFormFor(std::nullopt);
    SupplierFormPage* form = page->openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->taxIdField()->lineEdit()->placeholderText(), "Ej: 76.543.210-3");
    form->nameField()->setText("Frutas Ana");
    form->taxIdField()->setText(rutCaseText(c));
    form->submitButton()->setFocus();
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    if (c.valid) {
      ASSERT_TRUE(waitUntil([&] { return !page->openForm(); }));
      ASSERT_EQ(server.callsTo(kS + "CreateSupplier").size(), sentBefore + 1);
      EXPECT_EQ(last<supplier::CreateSupplierRequest>(kS + "CreateSupplier").tax_id(), c.typed);
    } else {
      // This refusal is decided in the form, without a server answer to wait for, so one turn of
      // events is enough before the checks.
      flushEvents();
      EXPECT_EQ(form->taxIdField()->errorText(), kWrongRutDigitMessage);
      EXPECT_EQ(QApplication::focusWidget(), form->taxIdField()->lineEdit());
      EXPECT_EQ(server.callsTo(kS + "CreateSupplier").size(), sentBefore);
      // The refused form is dismissed directly, so that the next case opens a new one and not the
      // form with the old text.
      for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
      ASSERT_TRUE(waitUntil([&] { return !page->openForm(); }));
    }
  }
}

TEST_F(PurchasesPagesTest, OrdersListCardsAndFilter) {
  purchase::ListPurchasesResponse answer;
  // Starts from the full summary and changes what a card shows. Both the id and the order number
  // come from the same short text, as in "2" and "OC-2".
  auto add = [&](const std::string& id, const std::string& status, int items, int64_t total) {
    auto s = purchaseDetail(status).summary();
    s.set_id(id);
    s.set_purchase_number("OC-" + id);
    s.set_item_count(items);
    s.set_total_cents(total);
    *answer.add_purchases() = s;
  };
  add("1", "pending", 1, 0);
  add("2", "partial", 3, 1190000);
  add("3", "draft", 2, 500000);
  add("4", "received", 2, 500000);
  // The answer says 120 orders exist while it lists four. The header must show the server's total
  // and not count the cards.
  answer.set_total(120);
  server.reply(kP + "ListPurchases", answer);
  auto* page = new PurchasesPage(scope, *router);
  windows.host(page, 1440, 900);
  ASSERT_TRUE(waitUntil([&] { return page->cards().size() == 4; }));
  EXPECT_EQ(page->frame()->countLabel()->text(), "120 órdenes");
  // No store was chosen on the page: "st-1" is the store the terminal is enrolled in.
  EXPECT_EQ(last<purchase::ListPurchasesRequest>(kP + "ListPurchases").store_id(), "st-1");
  const auto cards = page->cards();
  // One item takes the singular "producto" and three take the plural, and the order date is
  // written day first.
  EXPECT_TRUE(cards[0]->detailText().contains("1 producto  ·  01/03/2026")) << cards[0]->detailText().toStdString();
  EXPECT_EQ(cards[0]->findChild<QLabel*>("PurchaseTotal"), nullptr) << "no amount for a total of 0";
  EXPECT_TRUE(cards[1]->detailText().contains("3 productos"));
  // 1190000 cents are 11900 pesos, written with a dot between the thousands.
  EXPECT_EQ(cards[1]->totalText(), "$11.900");
  // Only orders that still wait for goods offer the reception: the pending and the partial one do,
  // the draft and the received one do not.
  EXPECT_NE(cards[0]->receiveButton(), nullptr);
  EXPECT_NE(cards[1]->receiveButton(), nullptr);
  EXPECT_EQ(cards[2]->receiveButton(), nullptr);
  EXPECT_EQ(cards[3]->receiveButton(), nullptr);
  shot(page, "morvia_purchases_list.png");

  QTest::keyClicks(page->frame()->searchField(), "OC");
  QTest::mouseClick(page->statusChips()[3], Qt::LeftButton);  // "Recibidas"
  ASSERT_TRUE(waitUntil([&] { return page->statusChips()[3]->isChecked(); }));
  // The first page is gone before the second is built, so a chip that is still checked cannot come
  // from the old widgets.
  windows.clear();
  // A new visit keeps the filter and starts with an empty search.
  const size_t before = server.callsTo(kP + "ListPurchases").size();
  auto* again = new PurchasesPage(scope, *router);
  windows.host(again, 1024, 700);
  // A higher call count proves that this visit made its own request. The loaded frame and its
  // cards show that the answer has arrived too, so the checks do not run on a half-filled page.
  ASSERT_TRUE(waitUntil([&] {
    return server.callsTo(kP + "ListPurchases").size() > before && !again->cards().isEmpty() &&
           again->frame()->shown() == PurchasesListFrame::Shown::loaded;
  }));
  EXPECT_TRUE(again->statusChips()[3]->isChecked());
  EXPECT_EQ(again->frame()->searchField()->text(), "");
  const auto request = last<purchase::ListPurchasesRequest>(kP + "ListPurchases");
  // The fourth chip stands for the server's status "received". The filter goes out again, while
  // the "OC" typed in the first visit does not.
  EXPECT_EQ(request.status(), "received");
  EXPECT_EQ(request.search(), "");
}

// Follows one new order through the three steps of the editor. Step 0 is only checked locally,
// leaving step 1 saves, and step 2 shows the summary. The first save creates the order and each
// later one must update the same order.
TEST_F(PurchasesPagesTest, NewOrderIsCreatedLeavingProductsAndUpdatedAfterwards) {
  server.reply(kP + "CreatePurchase", purchaseResponse("draft"));
  server.reply(kP + "UpdatePurchase", purchaseResponse("draft"));
  auto* editor = showEditor(std::nullopt);
  EXPECT_EQ(editor->titleLabel()->text(), "Nueva orden de compra");
  EXPECT_EQ(editor->receiveButton(), nullptr);
  EXPECT_EQ(editor->moreButton(), nullptr);
  EXPECT_EQ(editor->backButton(), nullptr) << "no way back on the first step";
  // The box exists only once the suppliers have arrived, so the test waits for it before reading
  // its rows.
  ASSERT_TRUE(waitUntil([&] { return editor->supplierBox() != nullptr; }));
  EXPECT_EQ(editor->supplierBox()->count(), 2) << "the active suppliers, no row without a name";
  // Nothing is preselected, so a supplier cannot be ordered from by accident, and the first click
  // on the main button must stay on step 0.
  EXPECT_EQ(editor->supplierBox()->currentIndex(), -1);
  EXPECT_EQ(editor->supplierBox()->placeholderText(), "Elegir proveedor");
  QTest::mouseClick(editor->primaryButton(), Qt::LeftButton);
  EXPECT_EQ(editor->step(), 0) << "no supplier chosen";

  editor->supplierBox()->setCurrentIndex(0);
  // QComboBox emits activated only when a user picks a row, not for setCurrentIndex(), so the test
  // emits it to stand for the choice.
  Q_EMIT editor->supplierBox()->activated(0);
  QTest::mouseClick(editor->primaryButton(), Qt::LeftButton);
  EXPECT_EQ(editor->step(), 1);
  EXPECT_TRUE(server.callsTo(kP + "CreatePurchase").empty()) << "step 0 sends nothing";
  // The products step is still empty, so the click must give the notice and send nothing.
  QTest::mouseClick(editor->primaryButton(), Qt::LeftButton);
  EXPECT_EQ(snack(editor), "Agrega al menos un producto.");

  ProductEntity flour;
  flour.id = "p-1";
  flour.name = "Harina";
  flour.sku = "HAR";
  ProductEntity cheese;
  cheese.id = "p-2";
  cheese.name = "Queso";
  cheese.sku = "QUE";
  // Sold by weight and stocked in grams: the line takes "g" as its weight unit, while the flour
  // line has none.
  cheese.saleType = "weight";
  cheese.stockUnit = "g";
  const struct {
    const ProductEntity* product;
    const char* qty;
  } adds[] = {{&flour, "1,5"}, {&flour, "2"}, {&cheese, "250"}};
  // 1,5 and then 2 of the same flour add up to one line of 3.5, with the comma read as the decimal
  // sign. The cheese makes the second line.
  for (const auto& a : adds) {
    editor->setPendingProduct(*a.product);
    editor->quantityEdit()->setText(a.qty);
    QTest::mouseClick(editor->addButton(), Qt::LeftButton);
  }
  // A product is set again so that the quantity is the only thing wrong: zero, empty and
  // unreadable text are refused with the same words and add no line.
  editor->setPendingProduct(flour);
  for (const char* bad : {"0", "", "abc"}) {
    editor->quantityEdit()->setText(bad);
    editor->addPendingItem();
    EXPECT_EQ(snack(editor), "La cantidad debe ser mayor a 0.") << bad;
  }
  ASSERT_EQ(editor->lines().size(), 2);
  EXPECT_EQ(editor->lines()[0].qtyOrdered, 3.5) << "the same product twice is one line";
  EXPECT_EQ(editor->lines()[1].weightUnit, "g");
  EXPECT_EQ(editor->lines()[0].weightUnit, std::nullopt);
  editor->setLineQuantity(0, "0");
  EXPECT_EQ(editor->lines()[0].qtyOrdered, 3.5) << "0 leaves the quantity";

  // The step is read straight after the click, before the answer can have been handled, and it
  // must still be 1. The wait that follows then sees the move caused by the answer.
  QTest::mouseClick(editor->primaryButton(), Qt::LeftButton);
  EXPECT_EQ(editor->step(), 1) << "moves only when the server answers";
  ASSERT_TRUE(waitUntil([&] { return editor->step() == 2; }));
  const auto created = last<purchase::CreatePurchaseRequest>(kP + "CreatePurchase");
  EXPECT_EQ(created.store_id(), "st-1");
  EXPECT_EQ(created.supplier_id(), "sup-1");
  EXPECT_EQ(created.created_by(), "u-7");
  EXPECT_EQ(created.items_size(), 2);
  EXPECT_EQ(editor->titleLabel()->text(), "Nueva orden de compra") << "still shown as new";
  shot(editor, "morvia_purchases_editor_summary.png");

  // Going back and continuing once more must use the id from the first answer, "po-1". Without it,
  // each pass over the products step would create another order.
  QTest::mouseClick(editor->backButton(), Qt::LeftButton);
  QTest::mouseClick(editor->primaryButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return editor->step() == 2; }));
  EXPECT_EQ(server.callsTo(kP + "CreatePurchase").size(), 1u) << "never a second order";
  const auto updated = last<purchase::UpdatePurchaseRequest>(kP + "UpdatePurchase");
  EXPECT_EQ(updated.id(), "po-1");
  EXPECT_EQ(updated.status(), "draft");

  // A failed save keeps the editor where it was.
  server.fail(kP + "UpdatePurchase", grpc::StatusCode::UNAVAILABLE, "");
  QTest::mouseClick(editor->backButton(), Qt::LeftButton);
  QTest::mouseClick(editor->primaryButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return snack(editor) == "No se pudo conectar con el servidor."; }));
  EXPECT_EQ(editor->step(), 1) << "a failed save stays on its step";
}

// An update sends the whole order, so whatever the editor does not carry along would be wiped on
// the server. The test covers both sides: nothing is sent before the order has loaded, and after
// that the received quantities, cents, invoice and exact time go back as they came.
TEST_F(PurchasesPagesTest, ExistingOrderLoadsBeforeAnythingIsSentAndKeepsItsInvoiceAndCents) {
  server.fail(kP + "GetPurchase", grpc::StatusCode::UNAVAILABLE, "");
  auto* editor = showEditor(summary("partial"));
  ASSERT_TRUE(waitUntil([&] { return editor->view() == PurchaseFormPage::View::loadFailure; }));
  // The notice joins the page's own sentence with the message translated from the failed call.
  EXPECT_EQ(editor->noticeLabel()->text(), "No se pudo cargar la orden. No se pudo conectar con el servidor.");
  EXPECT_FALSE(editor->receiveButton()->isEnabled());
  EXPECT_FALSE(editor->moreButton()->isEnabled());
  // Both actions are called directly because their buttons are disabled. The actions themselves
  // must refuse too, since an order without its lines would replace the stored one.
  editor->saveAndExit();
  editor->confirmCancel();
  flushEvents();
  EXPECT_TRUE(server.callsTo(kP + "UpdatePurchase").empty()) << "an order that did not load is never overwritten";

  replyDetail("partial");
  server.reply(kP + "UpdatePurchase", purchaseResponse("partial"));
  QTest::mouseClick(editor->findChild<QPushButton*>("RetryLoad"), Qt::LeftButton);
  // The order and the supplier list are separate answers. The editor can be open before its
  // supplier is known, so both are waited for.
  ASSERT_TRUE(waitUntil([&] { return editor->view() == PurchaseFormPage::View::editing && editor->supplier(); }));
  EXPECT_EQ(editor->supplier()->id, "sup-1");
  EXPECT_EQ(editor->titleLabel()->text(), "OC-0007");
  EXPECT_TRUE(editor->receiveButton()->isEnabled());
  editor->saveAndExit();
  ASSERT_TRUE(waitUntil([&] { return !server.callsTo(kP + "UpdatePurchase").empty(); }));
  const auto sent = last<purchase::UpdatePurchaseRequest>(kP + "UpdatePurchase");
  EXPECT_EQ(sent.status(), "partial");
  // The order date returns with its microseconds, which only the text kept from the server still
  // has.
  EXPECT_EQ(sent.ordered_at(), "2026-03-01T12:30:00.123456Z");
  EXPECT_EQ(sent.invoice_due_date(), "2026-03-05");
  EXPECT_EQ(sent.invoice_amount_cents(), 119000);
  EXPECT_EQ(sent.reference(), "F-551");
  ASSERT_EQ(sent.items_size(), 2);
  // The 4 units already received belong to the order and must survive a save made from the editor.
  EXPECT_EQ(sent.items(0).qty_received(), 4);
  EXPECT_EQ(sent.items(0).cost_cents(), 85050) << "cents as loaded, not whole pesos";
  EXPECT_EQ(sent.items(0).suggested_price_cents(), 129000);
  EXPECT_EQ(sent.items(0).list_price_cents(), 119000);
}

// The order's detail has the same status as the summary it was opened with. In these two states
// the editor explains why nothing can be changed and leaves out the main and the further actions
// altogether, where a failed load of an open order only disables them.
TEST_F(PurchasesPagesTest, ReceivedAndCancelledOrdersAreOnlyShown) {
  const struct {
    const char* status;
    const char* notice;
  } cases[] = {{"received", "Orden recibida. El stock ya se ingresó, así que no se puede editar."},
               {"cancelled", "Orden cancelada. Se conserva en el historial y ya no espera mercadería."}};
  for (const auto& c : cases) {
    replyDetail(c.status);
    auto* editor = showEditor(summary(c.status));
    ASSERT_TRUE(waitUntil([&] { return editor->view() == PurchaseFormPage::View::readOnly; })) << c.status;
    EXPECT_EQ(editor->noticeLabel()->text(), c.notice);
    EXPECT_EQ(editor->moreButton(), nullptr);
    EXPECT_EQ(editor->primaryButton(), nullptr);
    if (QString(c.status) == "received") shot(editor, "morvia_purchases_received.png");
    windows.clear();
  }
}

// Takes a first reception from opening to sending: 6 of 10 units arrive on line one, line two
// arrives complete, and an invoice is due. One update must carry quantities, location, cost and
// invoice together.
TEST_F(PurchasesPagesTest, PartialReceptionWithAnInvoiceConfirmsAndSendsOneUpdate) {
  replyDetail("pending");
  server.reply(kP + "UpdatePurchase", purchaseResponse("partial"));
  auto* host = windows.host(nullptr, 1024, 900);
  // The future finishes when the sheet closes, with true after a confirmed reception. Until then
  // the test works on the open page.
  auto answer = openPurchaseReception(scope, host, summary("pending"), nullptr);
  PurchaseReceptionPage* page = loadedReception(host);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->quantityEdits().size(), 2);
  // The stored line already has 4 received, but a pending order starts from the ordered 10, so
  // that a complete delivery needs no typing.
  EXPECT_EQ(page->quantityEdits()[0]->text(), "10") << "a first reception starts at the ordered quantity";
  // 85050 cents appear as 850, because the field shows whole pesos. The cents stay in the entry
  // behind it.
  EXPECT_EQ(page->costEdits()[0]->text(), "850");
  // Refused, the first time and every time, with the keyboard in what mends it.
  for (int time = 1; time <= 2; ++time) {
    QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(snack(page), "Selecciona la ubicación de destino.");
    EXPECT_EQ(QApplication::focusWidget(), page->locationBox()) << time;
  }

  page->setLocation("loc-1");
  page->quantityEdits()[0]->setText("6");
  page->setDueDate(QDate(2026, 3, 5));
  // 6 × 85050 = 510300 cents, which the button shows as $5.103. The second line has no cost and
  // adds nothing. Working from the 850 on screen would give 510000.
  EXPECT_EQ(page->suggestedInvoiceCents(), 510300) << "the line's cost as stored times what arrived";
  EXPECT_EQ(page->suggestionButton()->text(), "Usar el costo recibido: $5.103");
  QTest::mouseClick(page->suggestionButton(), Qt::LeftButton);
  EXPECT_EQ(page->amountEdit()->text(), "5.103") << "the figure on the button";
  shot(page, "morvia_purchases_reception.png");

  QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
  QWidget* dialog = receptionConfirmation();
  ASSERT_TRUE(dialog);
  QStringList lines;
  // The lines are compared as a whole list, so their order counts too. Two products arrive, and
  // only the flour is short, with 6 of 10. The cheese has no cost and no price, so each catalogue
  // line speaks of one product.
  for (auto* l : dialog->findChildren<QLabel*>("ConfirmationLine")) lines << l->text();
  // The catalogue does not know the products: their cost and price count as changes.
  EXPECT_EQ(lines, (QStringList{"Ingresa 2 productos a «Bodega».",
                                "Actualiza en el catálogo el precio de venta de 1 producto.",
                                "Actualiza en el catálogo el costo de 1 producto.",
                                "Registra un compromiso de pago de $5.103 para el 5 de marzo.",
                                "Faltan cantidades en 1 producto. La orden queda parcial y podrás registrar el resto después.",
                                "El stock ingresado no se puede deshacer desde aquí."}));
  shot(page, "morvia_purchases_reception_confirm.png");
  QTest::mouseClick(dialog->findChild<QPushButton*>("ConfirmYes"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return answer.isFinished(); }));
  EXPECT_TRUE(answer.result());
  const auto sent = last<purchase::UpdatePurchaseRequest>(kP + "UpdatePurchase");
  // The page sends "received" even with units missing. The "partial" in the answer is the
  // server's.
  EXPECT_EQ(sent.status(), "received");
  EXPECT_EQ(sent.invoice_due_date(), "2026-03-05");
  EXPECT_EQ(sent.invoice_amount_cents(), 510300);
  EXPECT_EQ(sent.reference(), "F-551");
  ASSERT_EQ(sent.items_size(), 2);
  EXPECT_EQ(sent.items(0).qty_received(), 6);
  EXPECT_EQ(sent.items(0).cost_cents(), 85050) << "the untouched cost as stored, not cut to 85000";
  EXPECT_EQ(sent.items(0).location_id(), "loc-1");
  // Untouched, so the ordered 2.5 it started with is what is received.
  EXPECT_EQ(sent.items(1).qty_received(), 2.5);
}

// A partial order's quantity field is the total received so far: it says so, and what
// arrives now and what stays pending read under it while it is typed. Typing the pending
// 6 into a line that already had 4 reads as 2 arriving and 4 still pending; leaving it
// reads as no change.
TEST_F(PurchasesPagesTest, TheReceptionsQuantityIsTheTotalReceivedWithWhatArrivesAndWhatIsPending) {
  replyDetail("partial");
  auto* host = windows.host(nullptr, 1024, 900);
  auto answer = openPurchaseReception(scope, host, summary("partial"), nullptr);
  PurchaseReceptionPage* page = loadedReception(host);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->quantityEdits().size(), 2);
  QLineEdit* quantity = page->quantityEdits()[0];
  // A partial order starts from the 4 already received and not from the ordered 10, so confirming
  // at once would bring in nothing.
  EXPECT_EQ(quantity->text(), "4");
  QStringList captions;
  // Both possible captions are collected, so a field that still said just "Recibido" would appear
  // in the list and fail the comparison.
  for (auto* l : page->findChildren<QLabel*>()) {
    if (l->text().startsWith("Recibido") || l->text().startsWith("Total recibido")) captions << l->text();
  }
  EXPECT_EQ(captions, (QStringList{"Total recibido", "Total recibido (kg)"}));
  // Looks the labels up again on each call, so it does not hold on to a label that the page may
  // have replaced after an edit.
  const auto now = [&](int row) { return page->findChildren<QLabel*>("ReceivedNow").at(row)->text(); };
  ASSERT_EQ(page->findChildren<QLabel*>("ReceivedNow").size(), 2);
  // With 10 ordered and 4 received before, 6 are pending. For a typed total t, the change is t − 4
  // and the pending part is 10 − t.
  EXPECT_EQ(now(0), "Sin cambios · Pendiente: 6");
  quantity->setText("6");
  EXPECT_EQ(now(0), "Llega ahora: 2 · Pendiente: 4");
  quantity->setText("3");
  // A total below the 4 already recorded is a correction: 4 − 3 = 1 is taken off and 10 − 3 = 7
  // are pending.
  EXPECT_EQ(now(0), "Se descuentan: 1 · Pendiente: 7");
  quantity->setText("10");
  // At the full 10 nothing is pending, and that part of the text disappears.
  EXPECT_EQ(now(0), "Llega ahora: 6");
  page->quantityEdits()[1]->setText("1,5");
  // Nothing of the cheese had been received, so 1,5 kg arrive and 2,5 − 1,5 = 1 kg stays pending.
  EXPECT_EQ(now(1), "Llega ahora: 1,5 kg · Pendiente: 1 kg");
  shot(page, "morvia_purchases_reception_total_received.png");
  EXPECT_FALSE(answer.isFinished());
}

// Keys typed into a line of units keep their separator: "1,5" stays as typed, is refused
// under the field and stops "Confirmar recepción" with the keyboard back in it (the old
// field dropped the comma and stored 15); "1.000" is a thousand. A weighed line takes
// "1,5" kg. Nothing is sent while a quantity cannot be read.
TEST_F(PurchasesPagesTest, AReceptionQuantityIsReadAsTypedOrRefusedNeverAsOtherDigits) {
  replyDetail("partial");
  server.reply(kP + "UpdatePurchase", purchaseResponse("partial"));
  auto* host = windows.host(nullptr, 1024, 900);
  auto answer = openPurchaseReception(scope, host, summary("partial"), nullptr);
  PurchaseReceptionPage* page = loadedReception(host);
  ASSERT_TRUE(page);
  QApplication::setActiveWindow(page->window());
  // The location is set first, because a missing one would stop the confirmation with its own
  // notice before the quantities matter.
  page->setLocation("loc-1");
  ASSERT_EQ(page->quantityEdits().size(), 2);
  const auto now = [&](int row) { return page->findChildren<QLabel*>("ReceivedNow").at(row)->text(); };
  // Sends real key events, since setText() would skip the handling of single keys that this test
  // is about. It empties the field first and returns the text left in it, so a dropped separator
  // is noticed.
  const auto typeInto = [&](int row, const QString& keys) {
    QLineEdit* field = page->quantityEdits()[row];
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, keys);
    return field->text();
  };
  struct Case {
    int row;
    QString keys;
    QString under;  // the line under the field
  };
  // The dot depends on the line. In units "1.000" is a thousand, so 1000 − 4 = 996 arrive and
  // nothing is pending. In kilos "1.250" is 1,25, which leaves 1,25 of the 2,5 ordered.
  const Case read[] = {
      {0, "6", "Llega ahora: 2 · Pendiente: 4"},
      {0, "1.000", "Llega ahora: 996"},
      {1, "1,5", "Llega ahora: 1,5 kg · Pendiente: 1 kg"},
      {1, "1.250", "Llega ahora: 1,25 kg · Pendiente: 1,25 kg"},
  };
  for (const Case& c : read) {
    EXPECT_EQ(typeInto(c.row, c.keys), c.keys);
    EXPECT_EQ(now(c.row), c.under) << c.keys.toStdString();
  }
  // In units "1.5" is neither a whole number nor a grouped thousand. In kilos a second comma makes
  // the text unreadable.
  const Case refused[] = {
      {0, "1,5", "Escribe un número entero, sin decimales."},
      {0, "1.5", "Escribe un número entero, sin decimales."},
      {1, "1,2,5", "Escribe la cantidad con hasta tres decimales, como 1,5."},
  };
  for (const Case& c : refused) {
    // Both rows get a readable quantity first, so a bad text left by the case before cannot be the
    // one that stops the confirmation.
    typeInto(0, "6");
    typeInto(1, "1");
    EXPECT_EQ(typeInto(c.row, c.keys), c.keys) << "kept as typed";
    EXPECT_EQ(now(c.row), c.under) << c.keys.toStdString();
    QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
    // The notice names the product and the field before the reason, so the user can find the line
    // in a long order.
    EXPECT_EQ(snack(page), QString(c.row == 0 ? "Harina 1 kg" : "Queso") + " · Total recibido: " + c.under);
    EXPECT_EQ(QApplication::focusWidget(), page->quantityEdits()[c.row]) << c.keys.toStdString();
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      EXPECT_EQ(o->findChild<QWidget*>("ConfirmReceptionDialog"), nullptr) << "no confirmation over a refused quantity";
  }
  shot(page, "morvia_purchases_reception_refused_quantity.png");
  // Checked after all refused cases together: none of the clicks on the confirm button reached the
  // server.
  EXPECT_TRUE(server.callsTo(kP + "UpdatePurchase").empty());
  EXPECT_FALSE(answer.isFinished());
}

// A reception of a product whose catalogue cost and price carry cents (33350 and 45050):
// the fields show the figures the catalogue shows, the untouched row is not marked as
// changed and sends the stored cents back, the suggestion writes the figure on its
// button, and an invoice amount or a line cost that is not an amount stops "Confirmar"
// with its words (the old page sent the order with no invoice amount, and the line with
// its old cost). The margin is written with the decimal comma.
TEST_F(PurchasesPagesTest, AReceptionSeedsFromStoredCentsAndSendsThemBackUntouched) {
  replyDetail("pending");
  // Answers by the id that is asked for. Only "p-1" gets a cost and a price, both with cents;
  // "p-2" is a known product without figures.
  server.onUnary<product::GetProductRequest, product::ProductResponse>(
      "/product.ProductService/GetProduct", [](const product::GetProductRequest& request, const ReceivedCall&) {
        product::ProductResponse answer;
        auto* p = answer.mutable_product();
        p->set_id(request.id());
        p->set_org_id("org-1");
        p->set_name(request.id());
        p->set_active(true);
        if (request.id() == "p-1") {
          p->set_cost_cents(33350);
          p->set_unit_price_cents(45050);
          p->set_tax_rate_pct(19);
        }
        return answer;
      });
  server.reply(kP + "UpdatePurchase", purchaseResponse("partial"));
  auto* host = windows.host(nullptr, 1024, 900);
  auto answer = openPurchaseReception(scope, host, summary("pending"), nullptr);
  PurchaseReceptionPage* page = loadedReception(host);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->costEdits().size(), 2);
  // The catalogue's 33350 cents seed the field, not the 85050 stored in the order line. The field
  // shows 333 and drops the cents from view only.
  EXPECT_EQ(page->costEdits()[0]->text(), "333");
  EXPECT_EQ(page->priceEdits()[0]->text(), "450");
  EXPECT_EQ(page->amountEdit()->text(), "1.190");
  EXPECT_FALSE(page->entries()[0].costChanged()) << "nothing typed is no change";
  EXPECT_FALSE(page->entries()[0].salePriceChanged());
  // Gathers the labels that hold rich text, where the rows write their margin and catalogue notes,
  // into one text for both checks.
  const auto rowNotes = [&] {
    QStringList texts;
    for (auto* l : page->findChildren<QLabel*>()) {
      if (l->text().contains("<span")) texts << l->text();
    }
    return texts.join('\n');
  };
  // (45050 − 33350) / 45050 = 0.2597, shown as 26,0%. The tax rate of 19 does not enter this
  // figure.
  EXPECT_TRUE(rowNotes().contains("Margen 26,0%")) << rowNotes().toStdString();
  EXPECT_FALSE(rowNotes().contains("Actualiza en el catálogo")) << rowNotes().toStdString();

  page->setLocation("loc-1");
  page->quantityEdits()[0]->setText("6");
  // 6 × 33350 = 200100 cents, so the button reads $2.001. From the 333 on screen it would be
  // $1.998.
  EXPECT_EQ(page->suggestedInvoiceCents(), 200100);
  EXPECT_EQ(page->suggestionButton()->text(), "Usar el costo recibido: $2.001");
  QTest::mouseClick(page->suggestionButton(), Qt::LeftButton);
  EXPECT_EQ(page->amountEdit()->text(), "2.001") << "the figure on the button";

  // What is not an amount stops the confirmation, in the invoice and in a line's cost.
  const struct {
    QLineEdit* edit;
    const char* typed;
    const char* words;
  } refusals[] = {
      {page->amountEdit(), "-1", "Monto factura: El monto va sin signo"},
      {page->costEdits()[0], "-1", "Harina 1 kg · Costo: El monto va sin signo"},
      {page->costEdits()[0], "1234567890123456", "Harina 1 kg · Costo: El monto admite hasta 15 dígitos"},
  };
  // Each case types over one field, tries to confirm and puts the old text back, so that only one
  // field is wrong at a time. The long number has 16 digits, one more than the notice allows.
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.typed);
    const QString before = r.edit->text();
    r.edit->setFocus();
    r.edit->selectAll();
    QTest::keyClick(r.edit, Qt::Key_Backspace);
    QTest::keyClicks(r.edit, r.typed);
    QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(snack(page), QString::fromUtf8(r.words));
    // No question may open over an amount that cannot be read: the refusal comes before the
    // confirmation.
    bool dialog = false;
    for (ModalOverlay* o : ModalOverlay::openOverlays()) dialog = dialog || o->findChild<QWidget*>("ConfirmReceptionDialog");
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(server.callsTo(kP + "UpdatePurchase").empty());
    r.edit->setText(before);
  }
  // The same figure typed again is still the stored cost.
  page->costEdits()[0]->setText("333");

  QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
  QWidget* dialog = receptionConfirmation();
  ASSERT_TRUE(dialog);
  // Cost and price still equal the catalogue's, so the confirmation must not announce an update of
  // either.
  for (auto* l : dialog->findChildren<QLabel*>("ConfirmationLine")) {
    EXPECT_FALSE(l->text().contains("Actualiza en el catálogo")) << l->text().toStdString();
  }
  QTest::mouseClick(dialog->findChild<QPushButton*>("ConfirmYes"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return answer.isFinished(); }));
  const auto sent = last<purchase::UpdatePurchaseRequest>(kP + "UpdatePurchase");
  EXPECT_EQ(sent.invoice_amount_cents(), 200100);
  ASSERT_EQ(sent.items_size(), 2);
  // The cents come back whole even though 333 was written into the field again. Taking the text
  // literally would have sent 33300.
  EXPECT_EQ(sent.items(0).cost_cents(), 33350);
  EXPECT_EQ(sent.items(0).suggested_price_cents(), 45050);
}

// From the orders list: a supplier chosen by keyboard in a new order is a change, so the
// editor's × asks before dropping it, and the question's "Cancelar" keeps the editor.
TEST_F(PurchasesPagesTest, TheEditorsCloseAsksBeforeDroppingAChosenSupplier) {
  PurchasesPage* page = listOfOnePendingOrder();
  ASSERT_NE(page, nullptr);

  page->openFormFor(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return page->openForm() && page->openForm()->supplierBox(); }));
  // The editor's overlay is the newest, so it is the last in the list. QPointer turns null if the
  // overlay is deleted, which makes the later checks safe to run when the editor has closed.
  QPointer<ModalOverlay> editor = ModalOverlay::openOverlays().last();
  QComboBox* suppliers = page->openForm()->supplierBox();
  suppliers->setFocus(Qt::TabFocusReason);
  // From no selection, Down picks the first row as a user would, so the box itself reports the
  // choice and the editor counts it as a change.
  QTest::keyClick(suppliers, Qt::Key_Down);
  ASSERT_EQ(suppliers->currentIndex(), 0);
  closeWithItsBar(page->openForm());
  // Closing may finish on a later turn. Events run first, so an editor that went away without
  // asking is caught here.
  flushEvents();
  ASSERT_TRUE(editor && editor->isVisible()) << "the chosen supplier was dropped without asking";
  ModalOverlay* question = discardQuestion(editor);
  ASSERT_NE(question, nullptr);
  question->dismiss();  // as "Cancelar": the editor stays
  flushEvents();
  ASSERT_TRUE(editor && editor->isVisible());
}

// "Recibir" on a pending order, pressed by keyboard: the reception opens while it loads
// the order, and once its fields arrive the keyboard is in the first of them, never on
// its close button nor left on the dialog itself.
TEST_F(PurchasesPagesTest, TheReceptionOpensInItsFirstField) {
  PurchasesPage* page = listOfOnePendingOrder();
  ASSERT_NE(page, nullptr);
  QPushButton* receive = page->cards()[0]->receiveButton();
  // Space presses the focused button, so the reception is opened with the keyboard as the test
  // intends.
  receive->setFocus(Qt::TabFocusReason);
  QTest::keyClick(receive, Qt::Key_Space);
  PurchaseReceptionPage* reception = nullptr;
  // The reception is found as soon as its overlay exists, but it has no fields until the order has
  // loaded. The test waits for the location box before looking at the focus.
  ASSERT_TRUE(waitUntil([&] {
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (!reception) reception = o->findChild<PurchaseReceptionPage*>();
    return reception && reception->view() == PurchaseReceptionPage::View::loaded && reception->locationBox();
  }));
  // The focus moves after the fields have been built, so it is waited for as well. On failure the
  // message names the widget class that had it.
  ASSERT_TRUE(waitUntil([&] { return firstFieldIn(reception) && QApplication::focusWidget() == firstFieldIn(reception); }))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nowhere");
  EXPECT_FALSE(isDismissButton(QApplication::focusWidget()));
}

// "Recibir OC": Escape always answers (it closes, or asks once something was typed), a
// typed invoice number is never dropped by Escape, × or "Cancelar" without the question,
// and only a stray click beside the dialog is ignored.
TEST_F(PurchasesPagesTest, TheReceptionAsksBeforeATypedInvoiceNumberGoes) {
  // Each way out is a function, so all cases share the same steps. The flag says whether an
  // invoice number is typed before leaving, which decides if a question must appear.
  struct Case {
    const char* name;
    bool typed;
    std::function<void(PurchaseReceptionPage*)> leave;
  };
  const Case cases[] = {
      {"Escape, nothing typed", false, [](PurchaseReceptionPage* r) { QTest::keyClick(r->referenceEdit(), Qt::Key_Escape); }},
      {"Escape", true, [](PurchaseReceptionPage* r) { QTest::keyClick(r->referenceEdit(), Qt::Key_Escape); }},
      {"Cancelar", true, [](PurchaseReceptionPage* r) { QTest::mouseClick(r->cancelButton(), Qt::LeftButton); }},
      {"×", true, [](PurchaseReceptionPage* r) { closeWithItsBar(r); }},
  };
  PurchasesPage* page = listOfOnePendingOrder();
  ASSERT_NE(page, nullptr);
  // The same list page serves all cases: each one opens a new reception from the card and must
  // close it, or the next case would find the old one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTest::mouseClick(page->cards()[0]->receiveButton(), Qt::LeftButton);
    PurchaseReceptionPage* reception = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (ModalOverlay* o : ModalOverlay::openOverlays())
        if (!reception) reception = o->findChild<PurchaseReceptionPage*>();
      return reception && reception->view() == PurchaseReceptionPage::View::loaded && reception->locationBox();
    }));
    // The pointer clears itself if the dialog is deleted, so the checks below work both for a
    // hidden dialog and for one already gone.
    QPointer<ModalOverlay> dialog = ModalOverlay::openOverlays().last();
    // A click on the scrim beside the panel keeps it, typed or not.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    flushEvents();
    ASSERT_TRUE(dialog && dialog->isVisible());
    reception->referenceEdit()->setFocus(Qt::TabFocusReason);
    if (c.typed) QTest::keyClicks(reception->referenceEdit(), "F-9001");
    c.leave(reception);
    flushEvents();
    // With nothing typed there is nothing to lose, so Escape closes without a question and the
    // case ends here.
    if (!c.typed) {
      ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); })) << "Escape did nothing";
      continue;
    }
    ASSERT_TRUE(dialog && dialog->isVisible()) << "the invoice number was dropped without asking";
    // The question is looked up by the dialog it belongs to. Confirming it must close the
    // reception as well, and no update may be sent.
    ModalOverlay* question = discardQuestion(dialog);
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton*>("DiscardChangesConfirmButton")->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    EXPECT_TRUE(server.callsTo(kP + "UpdatePurchase").empty());
  }
}

// "Nueva orden" opens on its supplier every time (the list already at hand from the
// second opening on), and on the products step and after "Agregar" the keyboard is in
// the product field, where what is typed next searches a product.
TEST_F(PurchasesPagesTest, ANewOrderOpensOnItsSupplierAndANewLineTakesTheKeyboard) {
  PurchasesPage* page = listOfOnePendingOrder();
  ASSERT_NE(page, nullptr);
  // The first opening has to fetch the suppliers; in the second they are already there, so the box
  // can be ready earlier. The focus must arrive in both. The second editor is left open for the
  // rest of the test.
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    page->openFormFor(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return page->openForm() && page->openForm()->supplierBox(); }));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == page->openForm()->supplierBox(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nowhere");
    if (opening == 2) break;
    ModalOverlay::openOverlays().last()->dismiss();
    flushEvents();
  }
  PurchaseFormPage* editor = page->openForm();
  editor->supplierBox()->setCurrentIndex(0);
  Q_EMIT editor->supplierBox()->activated(0);
  QTest::mouseClick(editor->primaryButton(), Qt::LeftButton);
  ASSERT_EQ(editor->step(), 1);
  // The picker is made of several widgets and the keyboard is in one inside it, so an ancestor
  // counts as well as the picker itself.
  const auto inPicker = [&] {
    QWidget* focused = QApplication::focusWidget();
    auto* picker = editor->findChild<ProductPickerField*>();
    return focused && picker && (focused == picker || picker->isAncestorOf(focused));
  };
  // "Continuar" leaves the keyboard in the products step's product field.
  ASSERT_TRUE(waitUntil(inPicker)) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                   : "nowhere");
  ProductEntity flour;
  flour.id = "p-1";
  flour.name = "Harina";
  flour.sku = "HAR";
  editor->setPendingProduct(flour);
  editor->quantityEdit()->setText("2");
  // The keyboard is put on the add button and pressed from there, so its return to the picker can
  // only come from adding the line.
  editor->addButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(editor->addButton(), Qt::Key_Space);
  ASSERT_EQ(editor->lines().size(), 1);
  ASSERT_TRUE(waitUntil(inPicker)) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                   : "nowhere");
}

// Runs the same click in light and in dark. The theme is applied before the page is built, and
// each round ends with its windows cleared so the next one starts from a new list.
TEST_F(PurchasesPagesTest, ACardOpensItsOrderInEitherTheme) {
  purchase::ListPurchasesResponse answer;
  *answer.add_purchases() = purchaseDetail("draft").summary();
  answer.set_total(1);
  server.reply(kP + "ListPurchases", answer);
  replyDetail("draft");
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    auto* page = new PurchasesPage(scope, *router);
    windows.host(page, 1024, 700);
    // The card answers a release inside its own rect, so it must be laid out before the click.
    ASSERT_TRUE(waitUntil([&] {
      const auto cards = page->cards();
      return cards.size() == 1 && cards[0]->isVisible() && cards[0]->rect().contains(QPoint(120, 20));
    })) << dark;
    QTest::mouseClick(page->cards()[0], Qt::LeftButton, {}, QPoint(120, 20));
    // The click only starts the load. The editor is ready once it reaches its editing view, and
    // the title is read after that.
    ASSERT_TRUE(waitUntil([&] { return page->openForm() && page->openForm()->view() == PurchaseFormPage::View::editing; }))
        << (dark ? "dark" : "light");
    EXPECT_EQ(page->openForm()->titleLabel()->text(), "OC-0007");
    shot(page, dark ? "morvia_purchases_editor_dark.png" : "morvia_purchases_editor_light.png");
    windows.clear();
  }
  // The theme belongs to the whole application, not to this page, so the light one is put back at
  // the end.
  applyAppTheme(AppTheme::light());
}

// The orders list, a received order and the suppliers list (an inactive one among them),
// opened in light and switched to dark, paint every label (status chips, badges, icons,
// the summary's chips and figures) as when opened in dark.
TEST_F(PurchasesPagesTest, TheListsAndAReceivedOrderFollowASwitchToDark) {
  purchase::ListPurchasesResponse answer;
  *answer.add_purchases() = purchaseDetail("received").summary();
  answer.set_total(1);
  server.reply(kP + "ListPurchases", answer);
  replyDetail("received");
  enum class View { orders, order, suppliers };
  // Builds one of the three screens and returns when its content is there, since labels that
  // arrive later would be missing from the colour lists. The return type is written out because
  // the branches return pointers to different page classes.
  const auto build = [&](View view) -> QWidget* {
    if (view == View::orders) {
      auto* page = new PurchasesPage(scope, *router);
      windows.host(page, 1024, 700);
      EXPECT_TRUE(waitUntil([&] { return page->cards().size() == 1 && page->cards()[0]->isVisible(); }));
      return page;
    }
    if (view == View::suppliers) {
      auto* page = new SuppliersPage(scope, *router);
      windows.host(page, 1024, 700);
      EXPECT_TRUE(waitUntil([&] { return page->cards().size() == 3 && page->cards()[2]->isVisible(); }));
      return page;
    }
    auto* editor = showEditor(summary("received"));
    EXPECT_TRUE(waitUntil([&] { return editor->view() == PurchaseFormPage::View::readOnly; }));
    return editor;
  };
  // For each screen, the colours of a page opened in light and then switched are taken first. The
  // page is closed, the same screen is opened with dark already active, and both lists are
  // compared label by label.
  for (const View view : {View::orders, View::order, View::suppliers}) {
    const int which = static_cast<int>(view);
    applyAppTheme(AppTheme::light());
    QWidget* page = build(view);
    applyAppTheme(AppTheme::dark());
    flushEvents();
    const QList<QList<QRgb>> switched = shownLabelColours(page);
    windows.clear();
    flushEvents();
    QWidget* opened = build(view);
    flushEvents();
    const QList<QList<QRgb>> fresh = shownLabelColours(opened);
    // Equal lengths are required before the loop, since it uses one index for both lists.
    ASSERT_EQ(switched.size(), fresh.size()) << which;
    for (qsizetype i = 0; i < fresh.size(); ++i) EXPECT_EQ(switched[i], fresh[i]) << "view " << which << " label " << i;
    windows.clear();
  }
  applyAppTheme(AppTheme::light());
}

TEST_F(PurchasesPagesTest, AnOrdersAddressLoadsItByIdAndClosesToTheList) {
  replyDetail("pending");
  // The page comes from the route table and the registered feature, as it would in the
  // application. The cast gives null if the address leads to another kind of page.
  auto* editor = qobject_cast<PurchaseFormPage*>(pageAt("/purchases/po-1"));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(waitUntil([&] { return editor->view() == PurchaseFormPage::View::editing; }));
  // Only the id in the address is known at this point, so the title and the actions below must
  // come from the loaded order.
  EXPECT_EQ(last<purchase::GetPurchaseRequest>(kP + "GetPurchase").id(), "po-1");
  EXPECT_EQ(editor->titleLabel()->text(), "OC-0007");
  ASSERT_NE(editor->receiveButton(), nullptr) << "a pending order can be received";
  EXPECT_TRUE(editor->receiveButton()->isEnabled());
  ASSERT_NE(editor->moreButton(), nullptr);
  EXPECT_TRUE(editor->moreButton()->isEnabled());
  // An editor opened by its address has no dialog to close, so its close button takes the router
  // to the orders list.
  closeWithItsBar(editor);
  EXPECT_EQ(router->location(), "/purchases");
}

TEST_F(PurchasesPagesTest, AMissingOrderAtItsAddressOffersARetryAndSendsNothing) {
  server.fail(kP + "GetPurchase", grpc::StatusCode::NOT_FOUND, "orden no encontrada");
  auto* editor = qobject_cast<PurchaseFormPage*>(pageAt("/purchases/po-404"));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(waitUntil([&] { return editor->view() == PurchaseFormPage::View::loadFailure; }));
  EXPECT_TRUE(editor->noticeLabel()->text().startsWith("No se pudo cargar la orden."));
  // With no summary to take the number from, the title stays general. The status is unknown as
  // well, so the actions are absent, unlike the disabled ones of an order opened from its summary.
  EXPECT_EQ(editor->titleLabel()->text(), "Orden de compra") << "known by its id only";
  EXPECT_NE(editor->findChild<QPushButton*>("RetryLoad"), nullptr);
  EXPECT_EQ(editor->receiveButton(), nullptr);
  EXPECT_EQ(editor->moreButton(), nullptr);
  EXPECT_EQ(editor->primaryButton(), nullptr);
  // Called directly, since no button offers them. Neither may send anything for an order that did
  // not load.
  editor->saveAndExit();
  editor->confirmDelete();
  flushEvents();
  EXPECT_TRUE(server.callsTo(kP + "UpdatePurchase").empty());
  EXPECT_TRUE(server.callsTo(kP + "DeletePurchase").empty());
  shot(editor, "morvia_purchases_missing_order.png");
  closeWithItsBar(editor);
  EXPECT_EQ(router->location(), "/purchases");
}

// The page finds its supplier in the list answer, so two outcomes must be kept apart: a list that
// failed, which can be tried again, and a list that arrived without the id, which cannot.
TEST_F(PurchasesPagesTest, ASuppliersAddressFindsItOrSaysItIsNotThere) {
  server.fail(kS + "ListSuppliers", grpc::StatusCode::UNAVAILABLE, "");
  auto* failed = qobject_cast<SupplierRoutePage*>(pageAt("/purchases/suppliers/sup-2"));
  ASSERT_NE(failed, nullptr);
  ASSERT_TRUE(waitUntil([&] { return failed->messageLabel() != nullptr; }));
  EXPECT_EQ(failed->messageLabel()->text(), "No se pudo cargar el proveedor. No se pudo conectar con el servidor.");
  EXPECT_EQ(failed->messageButton()->text(), "Reintentar");
  supplier::ListSuppliersResponse suppliers;
  *suppliers.add_suppliers() = supplierItem("sup-1", "Distribuidora Sur");
  *suppliers.add_suppliers() = supplierItem("sup-2", "Lácteos del Norte");
  suppliers.set_total(2);
  // The good list replaces the failure before the retry, and the same page must then move from its
  // message to the form.
  server.reply(kS + "ListSuppliers", suppliers);
  QTest::mouseClick(failed->messageButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return failed->form() != nullptr; }));
  EXPECT_EQ(failed->form()->titleLabel()->text(), "Editar proveedor");
  EXPECT_EQ(failed->form()->nameField()->text(), "Lácteos del Norte");
  closeWithItsBar(failed->form());
  EXPECT_EQ(router->location(), "/purchases/suppliers");

  // The router leaves the suppliers list first, so the last check can pass only if the button of
  // the second page navigates there.
  router->go("/purchases");
  auto* missing = qobject_cast<SupplierRoutePage*>(pageAt("/purchases/suppliers/sup-404"));
  ASSERT_NE(missing, nullptr);
  ASSERT_TRUE(waitUntil([&] { return missing->messageLabel() != nullptr; }));
  EXPECT_EQ(missing->messageLabel()->text(), "Proveedor no encontrado.");
  EXPECT_EQ(missing->form(), nullptr);
  shot(missing, "morvia_purchases_missing_supplier.png");
  // Here the same button leads back to the suppliers list instead of loading again, because
  // another try would not find the supplier either.
  QTest::mouseClick(missing->messageButton(), Qt::LeftButton);
  EXPECT_EQ(router->location(), "/purchases/suppliers");
}

}  // namespace
}  // namespace morvia::test
