// A product's detail: who may change what, the checks of the stock tab, and the page at
// "/catalog/<id>" as a real widget, with its stock tab's threshold and transfer against
// the loopback test server.
#include "core/permissions/module_permissions.h"
#include "core/session/session_provider.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/picker_fields.h"
#include "features/catalog/presentation/pages/product_form_page.h"
#include "features/catalog/presentation/widgets/product_image_area.h"
#include "features/product_detail/domain/product_detail_rules.h"
#include "features/product_detail/presentation/pages/product_detail_page.h"
#include "core/theme/app_theme.h"
#include "features/price_lists/presentation/widgets/item_prices_tab.h"
#include "features/product_detail/presentation/widgets/product_stock_tab.h"
#include "proto/pricelist.pb.h"
#include "features/stock/presentation/widgets/adjustment_form.h"
#include "features/stock/presentation/widgets/stock_views.h"
#include "product_detail_fixture.h"
#include "screens/screen_capture.h"
#include "test_helpers.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia::test {
namespace {

TEST(ProductDetailRulesTest, PermissionsSplitDataFromStock) {
  struct Case {
    QStringList keys;
    ProductDetailPermissions expected;
  };
  // The three flags are the data, the stock and the list prices. No keys at all allow everything,
  // and so does "catalog" with none of its sections named; once a section is named, only the named
  // ones count. Keys that belong to another module alone allow nothing.
  const Case cases[] = {
      {{}, {true, true, true}},
      {{"catalog", "catalog.products"}, {true, false, false}},
      {{"catalog", "catalog.stock", "catalog.prices"}, {false, true, true}},
      // Stock only: neither the data nor the list prices.
      {{"catalog", "catalog.stock"}, {false, true, false}},
      {{"sales"}, {false, false, false}},
      {{"catalog"}, {true, true, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(productDetailPermissions(ModulePermissions::fromKeys(c.keys)), c.expected) << c.keys.join(",").toStdString();
}

TEST(ProductDetailRulesTest, TextsOfPricesAndDeletion) {
  EXPECT_EQ(priceUnitSuffix("kg"), "/kg");
  EXPECT_EQ(priceUnitSuffix("l"), "/l");
  // A price per piece shows no suffix, while a stock field in the same unit shows "u.", as checked
  // at the end of this test.
  EXPECT_EQ(priceUnitSuffix("unit"), "");
  // Without packs the warning is empty. With packs, the noun and the verbs follow the number, and
  // each name gets a line of its own.
  EXPECT_EQ(packsWarning({}), "");
  EXPECT_EQ(packsWarning({"Once"}),
            "Este producto forma parte de 1 pack, que seguirá vendiéndose y descontando su stock:\n·  Once");
  EXPECT_EQ(packsWarning({"Once", "Desayuno"}),
            "Este producto forma parte de 2 packs, que seguirán vendiéndose y descontando su stock:\n·  Once\n·  Desayuno");
  EXPECT_EQ(stockFieldSuffix("g"), "g");
  EXPECT_EQ(stockFieldSuffix("unit"), "u.");
}

TEST(ProductDetailRulesTest, ThresholdAndTransferEntries) {
  struct ThresholdCase {
    QString text;
    std::optional<QString> error;
    // What goes to the server, if anything. With neither an error nor a value the entry is fine
    // but changes nothing, so no request is due.
    std::optional<int64_t> send;
  };
  // Each text is read against a stored threshold of 10. " 10 " is trimmed, equals it and sends
  // nothing, while 0 is a valid threshold. 2147483648 is one more than a signed 32-bit number
  // holds. "1.000" has a full group of three after the dot and is 1000; "1.5" has not and is
  // refused.
  const ThresholdCase thresholds[] = {
      {"", "Valor inválido", std::nullopt},       {"-1", "Valor inválido", std::nullopt},
      {"abc", "Valor inválido", std::nullopt},    {"2147483648", "Valor inválido", std::nullopt},
      {" 10 ", std::nullopt, std::nullopt},       {"0", std::nullopt, 0},
      {"12", std::nullopt, 12},
      // As Chile writes numbers: a dot groups thousands, a comma marks decimals.
      {"1.000", std::nullopt, 1000},              {"1,5", "Valor inválido", std::nullopt},
      {"1.5", "Valor inválido", std::nullopt},
  };
  for (const auto& c : thresholds) {
    const auto entry = readThreshold(c.text, 10);
    EXPECT_EQ(entry.error, c.error) << c.text.toStdString();
    EXPECT_EQ(entry.send, c.send) << c.text.toStdString();
  }

  const QList<LocationStockEntity> held{{"BOD", "Bodega", 5}, {"SAL", "Sala", 0}};
  struct TransferCase {
    std::optional<QString> from, to;
    QString qty;
    QString error;  // empty: sent
  };
  // The checks run in this order: both places chosen, places different, quantity readable, enough
  // at the origin. A quantity too large to be read is therefore invalid, not too much, while
  // "1.000" is read as 1000 and fails only against the 5 held. An origin that is not among the
  // locations counts as holding 0.
  const TransferCase transfers[] = {
      {std::nullopt, "SAL", "1", "Selecciona origen y destino"},
      {"BOD", std::nullopt, "1", "Selecciona origen y destino"},
      {"BOD", "BOD", "1", "Origen y destino deben ser distintos"},
      {"BOD", "SAL", "0", "Cantidad inválida"},
      {"BOD", "SAL", "", "Cantidad inválida"},
      {"BOD", "SAL", "99999999999", "Cantidad inválida"},
      {"BOD", "SAL", "7", "El origen solo tiene 5 u. disponibles"},
      {"XXX", "SAL", "1", "El origen solo tiene 0 u. disponibles"},
      {"BOD", "SAL", "5", ""},
      {"BOD", "SAL", "1,5", "Cantidad inválida"},
      {"BOD", "SAL", "1.000", "El origen solo tiene 5 u. disponibles"},
  };
  for (const auto& c : transfers) {
    const auto entry = readTransfer(c.from, c.to, c.qty, held);
    // A missing error compares as an empty text, which is how the table marks an entry that is
    // sent. The quantity is compared only then.
    EXPECT_EQ(entry.error.value_or(QString()), c.error) << c.qty.toStdString();
    if (c.error.isEmpty()) {
      EXPECT_EQ(entry.quantity, c.qty.toLongLong());
    }
  }
}

class ProductDetailTest : public ProductDetailFixture {
 protected:
  // Puts the flour in three packs, two active and one not, and gives the history one entry. Tests
  // that need another history set their own reply before they open the page, since the stock tab
  // asks for it when it loads.
  void SetUp() override {
    ProductDetailFixture::SetUp();
    auto flour = productRow("flour", "Harina");
    auto pack = productRow("pack", "Pack once");
    pack.isPack = true;
    auto pack2 = productRow("pack2", "Desayuno");
    pack2.isPack = true;
    auto old = productRow("old", "Pack viejo");
    old.isPack = true;
    // Inactive, so that the warning on deletion has a pack to leave out.
    old.active = false;
    putProducts({flour, pack, pack2, old});
    putPack("pack", {{"flour", 1}});
    putPack("pack2", {{"flour", 2}});
    putPack("old", {{"flour", 1}});
    stock::ListMovementsResponse movements;
    auto* m = movements.add_movements();
    m->set_type_label("Ajuste");
    // Direction 1 is an entry: with the quantity 4 the row reads "+4 u.".
    m->set_direction(1);
    m->set_quantity(4);
    m->set_stock_after(9);
    m->set_created_at("2026-03-04T18:05:00");
    server.reply(kStockPath + "ListMovements", movements);
  }

  // Copies the current session, replaces only its modules and saves it. It is called before open,
  // so that the page is built under the new role.
  void allowOnly(const QStringList& modules) {
    auto session = *scope.read(sessionProvider)->session();
    session.modules = modules;
    scope.read(sessionProvider)->save(session);
  }

  // Hosts the loader and waits until it shows either the page or its "not found" view. The result
  // is null in the second case, and that view is then looked up through the loader member.
  ProductDetailPage* open(const QString& id) {
    loader = new ProductDetailLoader(scope, *router, id);
    windows.host(loader, 900, 800);
    EXPECT_TRUE(waitUntil([&] {
      return loader->findChild<ProductDetailPage*>() != nullptr || loader->findChild<QWidget*>("ProductNotFound");
    }));
    return loader->findChild<ProductDetailPage*>();
  }

  // Selects the second tab and waits for the headline, which appears only once a stock row has
  // arrived. The row must therefore be set with stockOf before this call; for a product without
  // stock the tab shows a placeholder instead and this wait would fail.
  ProductStockTab* stockTab(ProductDetailPage* page) {
    page->tabs()->setCurrentIndex(1);
    auto* tab = page->findChild<ProductStockTab*>();
    EXPECT_TRUE(waitUntil([&] { return tab->findChild<QWidget*>("StockHeadline") != nullptr; }));
    return tab;
  }

  // Set anew by each open. It points at a hosted widget, so it must not be used after
  // windows.clear().
  ProductDetailLoader* loader = nullptr;

  // The "Datos" tab in a window too short for it moves down by the wheel over one of its
  // fields and by a click under the scroll bar's handle, editable or not.
  void expectScrollsByWheelAndBar(ProductFormPage* data) {
    QWidget* window = data->window();
    // Only 420 pixels high, to make the form overflow. The range is asserted below because with
    // nothing to scroll neither the wheel nor the click could move the bar.
    window->resize(900, 420);
    flushEvents();
    auto* area = data->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the form is taller than the window";
    EXPECT_TRUE(bar->isEnabled());
    bar->setValue(0);
    // A wheel turned over a field the field does not take reaches the scroll area's
    // viewport, as the window passes it on; the fields may be disabled, never the area.
    EXPECT_TRUE(area->isEnabled());
    QWidget* viewport = area->viewport();
    const QPoint overName = data->nameField()->mapTo(viewport, data->nameField()->rect().center());
    // The vertical angle of -120 is one notch of an ordinary wheel turned towards the user, which
    // scrolls down.
    QWheelEvent wheel(overName, viewport->mapToGlobal(overName), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(bar->value(), 0) << "the wheel scrolls the form";
    bar->setValue(0);
    // With the bar back at 0 the handle sits at the top, so a point 4 pixels above the lower end
    // lies beneath it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
    EXPECT_GT(bar->value(), 0) << "a click under the handle pages down";
    bar->setValue(0);
    // Gives the window back the height that open gave it, for the checks that follow in the
    // calling test.
    window->resize(900, 800);
    flushEvents();
  }

  // A missing label and a hidden one both read as empty, so a test can check in one step that a
  // message is shown. Only a label hidden itself counts as hidden: one inside a tab that is not in
  // front still gives its text.
  static QString text(QWidget* root, const char* name) {
    auto* label = root->findChild<QLabel*>(name);
    return label && !label->isHidden() ? label->text() : QString();
  }
};

TEST_F(ProductDetailTest, TabsInOrderAndAProductOnlyTheServerKnows) {
  auto remote = productItem("remote", "Aceite");
  remote.set_price_unit("l");
  product::ProductResponse answer;
  *answer.mutable_product() = remote;
  // The product is not among the rows put in the database, so the loader has to get it from this
  // answer.
  server.reply(kProductPath + "GetProduct", answer);
  stockOf(stockItem("remote", 10, 10));
  auto* page = open("remote");
  ASSERT_TRUE(page);
  QStringList tabs;
  for (int i = 0; i < page->tabs()->count(); ++i) tabs << page->tabs()->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"Datos", "Stock", "Precios"}));
  EXPECT_EQ(page->findChild<QLabel*>("ProductDetailTitle")->toolTip(), "Aceite");
  auto* tab = stockTab(page);
  // A threshold of 10 with 10 in stock is a warning (under ceil(10.5)).
  EXPECT_EQ(text(tab, "StockLevelLabel"), "STOCK BAJO");
  EXPECT_TRUE(tab->findChildren<QWidget*>("OriginPicker").isEmpty());  // no locations: no transfer
  ASSERT_TRUE(waitUntil([&] { return !tab->findChildren<QWidget*>("MovementRow").isEmpty(); }));
  // The entry is the one that SetUp placed in the history.
  EXPECT_EQ(text(tab->findChild<QWidget*>("MovementRow"), "MovementQuantity"), "+4 u.");
}

// A transfer in the product's history moved stock between two of its locations: it shows
// with no sign and in the muted colour, from where to where, never as an exit in red.
TEST_F(ProductDetailTest, ATransferInTheHistoryShowsItsRouteWithoutASign) {
  stock::ListMovementsResponse movements;
  auto* m = movements.add_movements();
  m->set_type_code("transfer");
  m->set_type_label("Transferencia");
  // The direction is that of an exit, and alone it would give a minus and the exit's colour. The
  // type's code is what marks the entry as a transfer.
  m->set_direction(-1);
  m->set_quantity(5);
  m->set_stock_after(8);
  m->set_notes("BOD → SAL");
  m->set_created_at("2026-03-04T18:05:00");
  // Takes the place of the history set in SetUp, before the page is opened and asks for it.
  server.reply(kStockPath + "ListMovements", movements);
  stockOf(stockItem("flour", 8, 2, {{"BOD", 3}, {"SAL", 5}}));
  auto* tab = stockTab(open("flour"));
  ASSERT_TRUE(waitUntil([&] { return !tab->findChildren<QWidget*>("MovementRow").isEmpty(); }));
  auto* row = tab->findChild<QWidget*>("MovementRow");
  EXPECT_EQ(text(row, "MovementQuantity"), "5 u.");
  EXPECT_EQ(text(row, "MovementRoute"), "BOD → SAL");
  EXPECT_EQ(row->findChild<QLabel*>("MovementQuantity")->palette().color(QPalette::WindowText),
            AppTheme::of(tab).colors.onSurfaceVariant);
}

// Names the server sends as long as it likes, with line breaks and markup: the store's
// name in the headline and the locations' names in their rows and choices are one line,
// cut to the tab's width, and the tab never scrolls sideways.
TEST_F(ProductDetailTest, LongStoreAndLocationNamesStayWithinTheStockTab) {
  std::string longName;
  while (longName.size() < 200000) longName += "<b>Almacén</b> Centro\nde la esquina ";
  auto item = stockItem("flour", 8, 2, {{"BOD", 3}, {"SAL", 5}});
  item.set_store_name(longName);
  // Entry 0 is "BOD". It holds stock, so it is offered as an origin, and as the first choice in
  // that list.
  item.mutable_location_stocks(0)->set_location_name(longName);
  stockOf(item);
  auto* tab = stockTab(open("flour"));
  flushEvents();
  auto* store = tab->findChild<QLabel*>("StockStoreName");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->textFormat(), Qt::PlainText);
  EXPECT_FALSE(store->text().contains('\n')) << "one line";
  // The tags appear as typed and the line break has become a space.
  EXPECT_TRUE(store->text().startsWith("<b>Almacén</b> Centro de la esquina"));
  EXPECT_TRUE(store->text().endsWith(QChar(0x2026))) << "cut with an ellipsis";
  // One line of text and at most 8 pixels around it, so a name that wrapped would be too high.
  EXPECT_LE(store->height(), store->fontMetrics().lineSpacing() + 8);
  auto* area = tab->findChild<QScrollArea*>();
  ASSERT_TRUE(area);
  EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << "no sideways scroll";
  EXPECT_LE(tab->findChild<QWidget*>("StockHeadline")->width(), tab->width());
  auto* origin = tab->findChild<QWidget*>("OriginPicker")->findChild<QComboBox*>();
  ASSERT_TRUE(origin);
  EXPECT_LE(origin->width(), tab->width());
  EXPECT_FALSE(origin->itemText(0).contains('\n'));
  EXPECT_LT(origin->itemText(0).size(), 200) << "a choice holds the start of the name";
  // The picture goes to the directory named in the environment or, without one, to the temporary
  // directory. Here saving it is part of the check.
  EXPECT_TRUE(tab->window()->grab().save(qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) +
                                         QStringLiteral("/morvia_product_stock_long_names.png")));
}

// "Ingresar ajuste" on a product the store holds no stock of opens the adjustment sheet
// over the tab with the product chosen; a saved adjustment shows the stock it created.
TEST_F(ProductDetailTest, AProductWithoutStockOpensTheAdjustmentSheetWithItChosen) {
  stock::ListMovementTypesResponse types;
  auto* in = types.add_types();
  in->set_code("ingreso");
  in->set_label("Ingreso");
  in->set_direction(1);
  // These answers are set before the sheet opens, since it fills its choices from them. The flour
  // has no stock row yet, so the fixture's handler answers NOT_FOUND and the tab shows the
  // placeholder with its button.
  server.reply(kStockPath + "ListMovementTypes", types);
  server.reply(kStockPath + "ListLocations", stock::ListLocationsResponse());
  server.reply(kStockPath + "CreateAdjustment", stock::CreateAdjustmentResponse());
  auto* page = open("flour");
  ASSERT_TRUE(page);
  // The tab is selected by hand because the stockTab helper waits for a headline, and there is
  // none without stock.
  page->tabs()->setCurrentIndex(1);
  auto* tab = page->findChild<ProductStockTab*>();
  QPushButton* adjust = nullptr;
  // The button is looked up at each try and kept once found, so the pointer is set when the wait
  // succeeds.
  ASSERT_TRUE(waitUntil([&] { return (adjust = tab->findChild<QPushButton*>("PlaceholderButton")) != nullptr; }));
  EXPECT_EQ(adjust->text(), "Ingresar ajuste");
  // Noted before the click, to show afterwards that the sheet neither pushed a page nor changed
  // the place on top of the stack.
  const auto stackBefore = router->state().stack.size();
  const QString placeBefore = router->state().stack.back().location;
  QTest::mouseClick(adjust, Qt::LeftButton);
  AdjustmentForm* form = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (!form) form = o->findChild<AdjustmentForm*>();
    return form != nullptr;
  }));
  EXPECT_EQ(router->state().stack.size(), stackBefore) << "the sheet opens in place";
  EXPECT_EQ(router->state().stack.back().location, placeBefore);
  auto* type = form->findChild<QComboBox*>("AdjustmentType");
  // The list of types fills when the server's answer arrives. Until then findData finds nothing
  // and gives -1, which would leave no type chosen.
  ASSERT_TRUE(waitUntil([&] { return type->count() > 0; }));
  type->setCurrentIndex(type->findData("ingreso"));
  form->findChild<QLineEdit*>("AdjustmentQuantity")->setText("6");
  // Set just before saving, as if the adjustment had created the row. The answer to
  // CreateAdjustment is an empty message, so the headline awaited at the end depends on the tab
  // asking for the stock again.
  stockOf(stockItem("flour", 6, 0));
  QTest::mouseClick(form->findChild<QPushButton*>("AdjustmentSave"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kStockPath + "CreateAdjustment").size() == 1; }));
  const auto sent = server.callsTo(kStockPath + "CreateAdjustment")[0].request<stock::CreateAdjustmentRequest>();
  EXPECT_EQ(sent.product_id(), "flour");
  EXPECT_EQ(sent.store_id(), "st1");
  EXPECT_EQ(sent.quantity(), 6);
  ASSERT_TRUE(waitUntil([&] { return tab->findChild<QWidget*>("StockHeadline") != nullptr; }));
}

TEST_F(ProductDetailTest, AnUnknownProductGoesBackToTheCatalogue) {
  server.fail(kProductPath + "GetProduct", grpc::StatusCode::NOT_FOUND, "no existe");
  // Puts the router on the missing product's page first, so that the button has a place to leave
  // and its effect shows in the stack.
  router->go("/catalog/missing");
  EXPECT_FALSE(open("missing"));
  auto* notFound = loader->findChild<QWidget*>("ProductNotFound");
  ASSERT_TRUE(notFound);
  EXPECT_EQ(text(notFound, "PlaceholderTitle"), "No se encontró el producto");
  QTest::mouseClick(notFound->findChild<QPushButton*>("PlaceholderButton"), Qt::LeftButton);
  EXPECT_EQ(router->state().stack.back().location, "/catalog");
}

// What the role allows decides what the detail offers and what it asks the server: a role
// without the stock section has no stock tab and never asks for the product's stock; one
// that may not edit products sees the data with nothing that offers a change.
TEST_F(ProductDetailTest, PermissionsDecideWhatTheDetailChangesAndAsks) {
  stockOf(stockItem("flour", 8, 2, {{"BOD", 5}, {"SAL", 3}}));
  struct Case {
    QStringList modules;
    bool edits, stock;
  };
  // One role with the stock only, one with the products only and one with nothing of the
  // catalogue. The three share one server, and its record of calls grows from case to case.
  for (const Case& c : {Case{{"catalog", "catalog.stock"}, false, true}, Case{{"catalog", "catalog.products"}, true, false},
                       Case{{"sales"}, false, false}}) {
    SCOPED_TRACE(c.modules.join(QLatin1Char(',')).toStdString());
    allowOnly(c.modules);
    // Counted before the page opens. A role without stock must leave the number as it was,
    // whatever the earlier cases asked.
    const auto asked = server.callsTo(kStockPath + "GetStockByProduct").size();
    auto* page = open("flour");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->deleteButton()->isVisibleTo(page), c.edits);
    // The data tab comes first under each of these roles, so its position is fixed even where the
    // stock tab is absent.
    auto* data = qobject_cast<ProductFormPage*>(page->tabs()->widget(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->nameField()->isEnabled(), c.edits);
    EXPECT_EQ(data->submitButton()->isVisibleTo(data), c.edits);
    EXPECT_EQ(data->imageArea()->placeholderText(),
              c.edits ? QStringLiteral("Toca para agregar una imagen") : QStringLiteral("Sin imagen"));
    for (PickerField* picker : {data->brandField(), data->categoryField()}) {
      // Both fields get a value first, so that an empty field cannot be the reason for a hidden
      // button and only the role decides.
      picker->setValueText(QStringLiteral("Lácteos del Valle"));
      EXPECT_EQ(picker->clearButton()->isVisibleTo(data), c.edits) << "\"Quitar\" only where it can be used";
    }
    // Run under each role, because a form with disabled fields still has to scroll.
    expectScrollsByWheelAndBar(data);
    QStringList tabs;
    for (int i = 0; i < page->tabs()->count(); ++i) tabs << page->tabs()->tabText(i);
    EXPECT_EQ(tabs.contains("Stock"), c.stock) << tabs.join(',').toStdString();
    if (c.stock) {
      auto* tab = stockTab(page);
      EXPECT_TRUE(tab->thresholdField()->isEnabled());
      EXPECT_NE(tab->transferButton(), nullptr);
    } else {
      // Lets pending work run before the count is compared, so that a request queued by the
      // opening would be noticed.
      flushEvents();
      EXPECT_EQ(server.callsTo(kStockPath + "GetStockByProduct").size(), asked) << "the role may not read the stock";
    }
    windows.clear();
  }
}

TEST_F(ProductDetailTest, ThresholdSavesOnlyAChangeAndRefusesGarbage) {
  stockOf(stockItem("flour", 8, 2, {{"BOD", 5}}));
  // The answer repeats the threshold it was sent, so the level shown afterwards is worked out from
  // the new value and not from a fixed one.
  server.onUnary<stock::UpdateThresholdRequest, stock::StockItemResponse>(
      kStockPath + "UpdateThreshold", [](const stock::UpdateThresholdRequest& r, const ReceivedCall&) {
        stock::StockItemResponse answer;
        *answer.mutable_item() = stockItem("flour", 8, r.low_stock_threshold(), {{"BOD", 5}});
        return answer;
      });
  auto* tab = stockTab(open("flour"));
  EXPECT_EQ(tab->thresholdField()->text(), "2");
  // The field still holds the stored 2, so this click must send nothing. The next one, on an empty
  // field, must be refused, and the empty record of calls below covers both.
  QTest::mouseClick(tab->saveThresholdButton(), Qt::LeftButton);  // the same value
  tab->thresholdField()->clear();
  QTest::mouseClick(tab->saveThresholdButton(), Qt::LeftButton);
  EXPECT_EQ(text(tab, "ThresholdError"), "Valor inválido");
  EXPECT_TRUE(server.callsTo(kStockPath + "UpdateThreshold").empty());

  // The field was emptied above, so this gives 9 and not 29.
  QTest::keyClicks(tab->thresholdField(), "9");
  QTest::mouseClick(tab->saveThresholdButton(), Qt::LeftButton);
  // With 8 in stock, 8 is enough for a threshold of 2 and too little for one of 9. The changed
  // label shows that the answer has reached the tab.
  ASSERT_TRUE(waitUntil([&] { return text(tab, "StockLevelLabel") == "SIN STOCK"; }));
  const auto calls = server.callsTo(kStockPath + "UpdateThreshold");
  ASSERT_EQ(calls.size(), 1u);
  // The request names the stock row, not the product.
  EXPECT_EQ(calls[0].request<stock::UpdateThresholdRequest>().id(), "stk-flour");
  EXPECT_EQ(calls[0].request<stock::UpdateThresholdRequest>().low_stock_threshold(), 9);
  EXPECT_EQ(tab->thresholdField()->text(), "9");
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(tab) != nullptr; }));
  EXPECT_EQ(SnackBar::current(tab)->text(), "Umbral actualizado.");
  EXPECT_EQ(server.callsTo(kStockPath + "ListMovements").size(), 1u);  // a threshold is no movement
}

// A Chilean user types "1,5" or "1.000" into the tab's whole-unit fields: the separator
// is kept as typed and the entry refused or read as a thousand, never dropped so that
// "1,5" goes to the server as 15; the refusal goes as the value is mended.
TEST_F(ProductDetailTest, ASeparatorTypedIntoTheStockFieldsIsKeptNeverDropped) {
  // 2,000 units at the origin keep the available quantity out of the question, so what is refused
  // below is refused for how it is written.
  stockOf(stockItem("flour", 2000, 2, {{"BOD", 2000}, {"SAL", 0}}));
  server.onUnary<stock::UpdateThresholdRequest, stock::StockItemResponse>(
      kStockPath + "UpdateThreshold", [](const stock::UpdateThresholdRequest& r, const ReceivedCall&) {
        stock::StockItemResponse answer;
        *answer.mutable_item() = stockItem("flour", 2000, r.low_stock_threshold(), {{"BOD", 2000}, {"SAL", 0}});
        return answer;
      });
  auto* tab = stockTab(open("flour"));
  tab->thresholdField()->clear();
  QTest::keyClicks(tab->thresholdField(), "1,5");
  EXPECT_EQ(tab->thresholdField()->text(), "1,5");
  // Return in the field submits it, as the button does.
  QTest::keyClick(tab->thresholdField(), Qt::Key_Return);
  EXPECT_EQ(text(tab, "ThresholdError"), "Valor inválido");
  EXPECT_TRUE(server.callsTo(kStockPath + "UpdateThreshold").empty());
  // Mending the value takes the refusal away.
  QTest::keyClick(tab->thresholdField(), Qt::Key_Backspace);
  // The field now holds "1,", which is still no number. The message goes at the first edit,
  // without waiting for a valid value.
  EXPECT_FALSE(tab->findChild<QLabel*>("ThresholdError")->isVisibleTo(tab));

  tab->chooseOrigin("BOD");
  tab->chooseDestination("SAL");
  QTest::keyClicks(tab->quantityField(), "1,5");
  EXPECT_EQ(tab->quantityField()->text(), "1,5");
  QTest::keyClick(tab->quantityField(), Qt::Key_Return);
  EXPECT_EQ(text(tab, "TransferError"), "Cantidad inválida");
  // Gives a request that was on its way the chance to show before the record is found empty.
  flushEvents();
  EXPECT_TRUE(server.callsTo(kStockPath + "TransferLocationStock").empty());
  QTest::keyClick(tab->quantityField(), Qt::Key_Backspace);
  EXPECT_FALSE(tab->findChild<QLabel*>("TransferError")->isVisibleTo(tab));

  // Clears the "1," left by the Backspace above, so that the new text stands alone.
  tab->thresholdField()->clear();
  QTest::keyClicks(tab->thresholdField(), "1.000");
  QTest::keyClick(tab->thresholdField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kStockPath + "UpdateThreshold").size() == 1; }));
  EXPECT_EQ(server.callsTo(kStockPath + "UpdateThreshold")[0].request<stock::UpdateThresholdRequest>().low_stock_threshold(),
            1000);
}

TEST_F(ProductDetailTest, TransferChecksTheOriginThenSendsOnceAndReloadsTheHistory) {
  stockOf(stockItem("flour", 5, 0, {{"BOD", 5}, {"SAL", 0}}));
  // Calls to this method stay unanswered until the test finishes them, which keeps the first
  // transfer under way while the button is pressed again.
  server.hold(kStockPath + "TransferLocationStock");
  auto* tab = stockTab(open("flour"));
  auto* origin = tab->findChild<QWidget*>("OriginPicker")->findChild<QComboBox*>();
  EXPECT_EQ(origin->count(), 1);  // the location without stock is no origin
  EXPECT_EQ(tab->findChild<QWidget*>("DestinationPicker")->findChild<QComboBox*>()->count(), 2);
  // Nothing is chosen yet, so there is nothing to send. Once both places are chosen the button
  // works even with a quantity that is too large, and the refusal comes from the press.
  EXPECT_FALSE(tab->transferButton()->isEnabled());
  tab->chooseOrigin("BOD");
  tab->chooseDestination("SAL");
  EXPECT_EQ(text(tab, "TransferMax"), "Máx: 5 u.");
  QTest::keyClicks(tab->quantityField(), "7");
  // By the keyboard: the refusal sends it to the quantity, the rebuilt tab keeps it there.
  tab->transferButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(tab->transferButton(), Qt::Key_Space);
  EXPECT_EQ(text(tab, "TransferError"), "El origen solo tiene 5 u. disponibles");
  flushEvents();
  EXPECT_EQ(QApplication::focusWidget(), tab->quantityField());
  tab->quantityField()->clear();
  QTest::keyClicks(tab->quantityField(), "3");
  tab->transferButton()->setFocus(Qt::TabFocusReason);
  // The space bar sends the transfer, and the click right after it falls while the answer is held.
  // Only one request may result, so the count is taken once when the first arrives and again after
  // the events have run.
  QTest::keyClick(tab->transferButton(), Qt::Key_Space);
  QTest::mouseClick(tab->transferButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kStockPath + "TransferLocationStock").size() == 1; }));
  flushEvents();
  EXPECT_EQ(server.callsTo(kStockPath + "TransferLocationStock").size(), 1u);
  const auto request = server.callsTo(kStockPath + "TransferLocationStock").back().request<stock::TransferLocationStockRequest>();
  EXPECT_EQ(request.stock_id(), "stk-flour");
  EXPECT_EQ(request.from_location_code(), "BOD");
  EXPECT_EQ(request.to_location_code(), "SAL");
  EXPECT_EQ(request.quantity(), 3);

  // The transfer's answer still carries the split from before it (as a server may); the
  // tab asks for the stock again and shows the server's split without F5.
  const size_t readsBefore = server.callsTo(kStockPath + "GetStockByProduct").size();
  // The new split has to be on the server before the held answer is released, because the tab asks
  // for the stock again as soon as it gets that answer.
  stockOf(stockItem("flour", 5, 0, {{"BOD", 2}, {"SAL", 3}}));
  stock::StockItemResponse moved;
  *moved.mutable_item() = stockItem("flour", 5, 0, {{"BOD", 5}, {"SAL", 0}});
  // The held transfer is the only open call, so the front one is it.
  server.openCalls().front()->write(moved);
  server.openCalls().front()->finish();
  // The first request for the history came with the opening of the tab and the second follows the
  // transfer.
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kStockPath + "ListMovements").size() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(tab) != nullptr; }));
  EXPECT_EQ(SnackBar::current(tab)->text(), "Transferencia realizada.");
  EXPECT_TRUE(tab->quantityField()->text().isEmpty());
  // Reads the rows anew at each call, since the tab may build new ones when the stock arrives and
  // a kept pointer could outlive its row.
  const auto split = [tab] {
    QStringList rows;
    for (auto* row : tab->findChildren<LocationStockRow*>()) rows << row->stockText();
    return rows;
  };
  ASSERT_TRUE(waitUntil([&] { return split() == QStringList{"2 u.", "3 u."}; })) << split().join(", ").toStdString();
  // Exactly one more read: the tab neither trusts the old split in the answer nor asks twice.
  EXPECT_EQ(server.callsTo(kStockPath + "GetStockByProduct").size(), readsBefore + 1);
  flushEvents();
  // The pressed button is off until a new origin: the keyboard waits in the origin's
  // list, not on the page's back button.
  EXPECT_EQ(QApplication::focusWidget(), tab->findChild<QWidget*>("OriginPicker")->findChild<QComboBox*>());
  grabWithOverlays(tab->window()).save(QDir::temp().filePath("morvia_product_stock_tab.png"));
}

// What holds a page: Escape that reaches it goes back, as the router's view does.
class EscapeGoesBack : public QWidget {
 public:
  // Keeps a reference to the router, which must outlive the widget.
  explicit EscapeGoesBack(AppRouter& router) : router_(router) {}

 protected:
  // Qt passes a key that a child widget ignores on to its parent, so Escape gets here only if
  // nothing in the page took it. It is accepted, which ends its way up, and leaving then goes
  // through leaveProductDetail, where the question about unsaved changes can come in. Other keys
  // keep the usual handling.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
    event->accept();
    leaveProductDetail(router_);
  }

 private:
  AppRouter& router_;
};

// A changed product is never left behind without the question: a name typed, a pack
// component removed, a threshold or a transfer's quantity typed in "Stock" and not sent,
// then Escape or ←.
TEST_F(ProductDetailTest, AChangedProductIsNotLeftWithoutTheQuestion) {
  stockOf(stockItem("flour", 8, 10, {{"BOD", 5}, {"SAL", 3}}));
  enum class Stock { none, threshold, quantity };
  struct Case {
    const char* name;
    const char* id;
    bool removeComponent;
    bool byEscape;
    // The default lets the cases about the data tab leave this out.
    Stock stock = Stock::none;
  };
  const Case cases[] = {{"a name typed, Escape", "flour", false, true},
                        {"a name typed, ←", "flour", false, false},
                        {"a pack component removed, Escape", "pack", true, true},
                        {"a pack component removed, ←", "pack", true, false},
                        {"a threshold 10 → 15, Escape", "flour", false, true, Stock::threshold},
                        {"a threshold 10 → 15, ←", "flour", false, false, Stock::threshold},
                        {"a transfer's quantity, Escape", "flour", false, true, Stock::quantity},
                        {"a transfer's quantity, ←", "flour", false, false, Stock::quantity}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString location = QStringLiteral("/catalog/") + c.id;
    // The catalogue is placed under the product in the stack, so that going back after the
    // question has "/catalog" to land on.
    router->go("/catalog");
    router->push(location);
    // In what holds pages in the program (the router's view), Escape nothing took goes back.
    auto* holder = new EscapeGoesBack(*router);
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    // The loader is built here and not with open, because it has to sit inside the holder for an
    // ignored Escape to travel up to it.
    loader = new ProductDetailLoader(scope, *router, c.id, holder);
    holderColumn->addWidget(loader);
    windows.host(holder, 900, 800);
    // The page shown (one built from an earlier answer may still wait to be deleted).
    ProductDetailPage* page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (auto* shown : loader->findChildren<ProductDetailPage*>())
        if (shown->isVisible()) page = shown;
      return page != nullptr;
    }));
    auto* data = page->findChild<ProductFormPage*>();
    // Waits for the product to fill the form, so that what follows is a change to loaded data.
    ASSERT_TRUE(waitUntil([&] { return !data->nameField()->text().isEmpty(); }));
    // The page opened with the keyboard in its first field, as the router's view gives it.
    data->nameField()->setFocus(Qt::OtherFocusReason);
    if (c.stock != Stock::none) {
      // Looks the tab up by its title, so the test does not depend on its position.
      for (int i = 0; i < page->tabs()->count(); ++i)
        if (page->tabs()->tabText(i) == QLatin1String("Stock")) page->tabs()->setCurrentIndex(i);
      auto* tab = qobject_cast<ProductStockTab*>(page->tabs()->currentWidget());
      ASSERT_NE(tab, nullptr);
      // The two fields exist only once the stock has arrived and the tab is built.
      ASSERT_TRUE(waitUntil([&] { return tab->thresholdField() && tab->quantityField(); }));
      QLineEdit* field = c.stock == Stock::threshold ? tab->thresholdField() : tab->quantityField();
      field->setFocus(Qt::OtherFocusReason);
      // Selects what is there so that typing replaces it: the threshold goes from 10 to 15 and not
      // to 1015.
      field->selectAll();
      QTest::keyClicks(field, c.stock == Stock::threshold ? "15" : "2");
    } else if (c.removeComponent) {
      ASSERT_TRUE(waitUntil([&] { return data->findChild<QToolButton*>("PackRemove") != nullptr; }));
      QTest::mouseClick(data->findChild<QToolButton*>("PackRemove"), Qt::LeftButton);
      flushEvents();
      // The pack had a single component, so removing it leaves no rows.
      ASSERT_TRUE(data->packRows().isEmpty());
    } else {
      // Moves the cursor to the end without selecting, so the name becomes "Harina integral".
      data->nameField()->end(false);
      QTest::keyClicks(data->nameField(), " integral");
    }
    if (c.byEscape) {
      // Where the keyboard is after the change: in the page, or on what holds it.
      QWidget* at = QApplication::focusWidget();
      ASSERT_TRUE(at && (page->isAncestorOf(at) || at->isAncestorOf(page))) << (at ? at->metaObject()->className() : "nowhere");
      QTest::keyClick(at, Qt::Key_Escape);
    } else {
      EXPECT_TRUE(pageHasUnsavedChanges(page)) << data->nameField()->text().toStdString();
      QTest::mouseClick(page->findChild<QToolButton*>("BackButton"), Qt::LeftButton);
    }
    flushEvents();
    ModalOverlay* question = nullptr;
    // Other overlays may be open, so the question is picked by its object name.
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (o->objectName() == QLatin1String("DiscardChangesConfirm")) question = o;
    ASSERT_NE(question, nullptr) << "left without asking";
    // While the question is open the router has not moved. Only the confirmation below takes it
    // back to the catalogue.
    EXPECT_EQ(router->location(), location);
    question->findChild<QPushButton*>("DiscardChangesConfirmButton")->click();
    ASSERT_TRUE(waitUntil([&] { return router->location() == "/catalog"; }));
    windows.clear();
    flushEvents();
  }
}

// The stock is the server's: F5, Ctrl+R and the bar's "Actualizar" ask for it again while
// the stock tab is shown. Until the answers come the figure, the locations and the
// history stay where the reader scrolled them, without a loading state; the answer then
// replaces them in the same place. On the data tab the keys leave the form alone.
TEST_F(ProductDetailTest, ARefreshKeepsTheStockAndItsPlaceWhileItLoads) {
  std::vector<std::pair<std::string, int>> places;
  // Twelve locations holding 0 to 11 units, 66 in all, which is the total given to the stock row.
  // Their rows make the tab taller than the small window.
  for (int i = 0; i < 12; ++i) places.emplace_back("L" + std::to_string(i), i);
  stockOf(stockItem("flour", 66, 2, places));
  auto* page = open("flour");
  ASSERT_TRUE(page);
  auto* tab = stockTab(page);
  ASSERT_TRUE(waitUntil([&] { return !tab->findChildren<QWidget*>("MovementRow").isEmpty(); }));
  page->window()->resize(900, 420);
  flushEvents();
  // Finds the scroll bar again at each use, so the checks after a refresh do not lean on a widget
  // from before it.
  const auto bar = [&] { return tab->findChild<QScrollArea*>()->verticalScrollBar(); };
  ASSERT_GT(bar()->maximum(), 300) << "the stock is taller than the window";
  // Less than the range asserted above, so the bar takes exactly this value and a later difference
  // can only come from a move.
  const int place = 300;
  bar()->setValue(place);
  auto* refresh = page->findChild<RefreshButton*>();
  ASSERT_TRUE(refresh);
  EXPECT_TRUE(refresh->isVisibleTo(page));

  stock::ListMovementsResponse history;
  auto* m = history.add_movements();
  m->set_type_label("Ajuste");
  m->set_direction(1);
  m->set_quantity(1);
  m->set_stock_after(10);
  m->set_created_at("2026-03-05T10:00:00");
  // Held only now that the tab has loaded, so the calls that stay open are those of the refreshes.
  // The time between the press and the answer can then be looked at for as long as the checks
  // need.
  server.hold(kStockPath + "GetStockByProduct");
  server.hold(kStockPath + "ListMovements");
  const struct {
    const char* way;
    std::function<void()> press;
  } ways[] = {
      {"F5 on the tab bar", [&] { QTest::keyClick(page->tabs()->tabBar(), Qt::Key_F5); }},
      {"Ctrl+R in the threshold", [&] { QTest::keyClick(tab->thresholdField(), Qt::Key_R, Qt::ControlModifier); }},
      {"Actualizar", [&] { QTest::mouseClick(refresh, Qt::LeftButton); }},
  };
  int stock = 66;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    const size_t asked = server.callsTo(kStockPath + "GetStockByProduct").size();
    w.press();
    // Each way of refreshing asks for two things, the stock and its history.
    ASSERT_TRUE(waitUntil([&] { return server.openCalls().size() == 2; }));
    flushEvents();
    // Still the figure from before the press: 66 in the first round, then 67 and 68 from the
    // answers of the rounds before.
    EXPECT_EQ(text(tab, "StockFigure"), QStringLiteral("%1 u.").arg(stock));
    EXPECT_EQ(tab->findChildren<LocationStockRow*>().size(), 12);
    EXPECT_FALSE(tab->findChildren<QWidget*>("MovementRow").isEmpty());
    EXPECT_TRUE(tab->findChildren<BusyIndicator*>().isEmpty());
    EXPECT_EQ(bar()->value(), place);

    // Each answer is one unit higher, so the new figure proves that this round's answer is on show
    // and not an earlier one.
    ++stock;
    stock::StockItemResponse answer;
    *answer.mutable_item() = stockItem("flour", stock, 2, places);
    // The two calls may have come in either order, so the path decides which answer each gets.
    for (const auto& call : server.openCalls()) {
      if (call->received().path == kStockPath + "GetStockByProduct") call->write(answer);
      else call->write(history);
      call->finish();
    }
    ASSERT_TRUE(waitUntil([&] { return text(tab, "StockFigure") == QStringLiteral("%1 u.").arg(stock); }));
    // Both calls must be gone before the next round, which again waits for exactly two open ones.
    ASSERT_TRUE(waitUntil([&] { return server.openCalls().empty(); }));
    flushEvents();
    EXPECT_EQ(bar()->value(), place);
    // One read for each press, with none added by the answer itself.
    EXPECT_EQ(server.callsTo(kStockPath + "GetStockByProduct").size(), asked + 1);
  }

  page->tabs()->setCurrentIndex(0);
  EXPECT_FALSE(refresh->isVisibleTo(page));
  // On the data tab the button is hidden and F5 must not reach the server, so the count is
  // compared with the one taken just before the key.
  const size_t asked = server.callsTo(kStockPath + "GetStockByProduct").size();
  QTest::keyClick(page->tabs()->tabBar(), Qt::Key_F5);
  flushEvents();
  EXPECT_EQ(server.callsTo(kStockPath + "GetStockByProduct").size(), asked);
}

// A theme switched with the detail open draws its tabs again in the new colours (they
// are taken when the views are built), and keeps what was typed.
TEST_F(ProductDetailTest, AThemeSwitchRedrawsTheStockAndThePrices) {
  // 20 in stock against a threshold of 5 is the level whose colours are looked for below.
  stockOf(stockItem("flour", 20, 5));
  pricelist::ListItemPricesResponse prices;
  auto* wholesale = prices.add_prices();
  wholesale->set_price_list_id("pl-1");
  wholesale->set_price_list_name("Mayorista");
  wholesale->set_unit_price_cents(90000);
  server.reply("/pricelist.PriceListService/ListItemPrices", prices);
  auto* page = open("flour");
  ASSERT_TRUE(page);
  auto* tab = stockTab(page);
  auto* threshold = tab->findChild<QLineEdit*>();
  ASSERT_TRUE(threshold);
  // Replaces the 5 with an 8 that is never saved, which makes it the typed value that the switch
  // has to keep.
  threshold->selectAll();
  QTest::keyClicks(threshold, "8");
  auto* pricesTab = page->findChild<ItemPricesTab*>();
  // The prices must be there before the switch, so that a tile built in the light theme has to be
  // drawn again.
  ASSERT_TRUE(waitUntil([&] { return pricesTab->listTiles().size() == 1; }));

  applyAppTheme(AppTheme::dark());
  flushEvents();
  // Looked up after the switch, since the old headline may have been replaced. The expected colour
  // is worked out at the same moment and so belongs to the dark theme.
  auto* headline = tab->findChild<QWidget*>("StockHeadline");
  ASSERT_TRUE(headline);
  EXPECT_TRUE(headline->styleSheet().contains(levelColors(StockLevel::ok, tab).background.name()))
      << headline->styleSheet().toStdString();
  EXPECT_EQ(tab->findChild<QLineEdit*>()->text(), "8");
  ASSERT_EQ(pricesTab->listTiles().size(), 1);
  for (const char* name : {"TileTitle", "TileValue"}) {
    auto* label = pricesTab->listTiles().first()->findChild<QLabel*>(name);
    ASSERT_TRUE(label) << name;
    // Lightness runs from 0 for black to 1 for white. More than 0.6 means light text, as a dark
    // tile needs.
    EXPECT_GT(label->palette().color(QPalette::WindowText).lightnessF(), 0.6) << name << ": dark text on a dark tile";
  }
  applyAppTheme(AppTheme::light());
}

TEST_F(ProductDetailTest, DeletingWarnsAboutTheActivePacksHoldingIt) {
  auto* page = open("flour");
  ASSERT_TRUE(page);
  page->confirmDelete();
  QWidget* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    // The dialog is a window of its own, so it is looked for among the top-level widgets, and only
    // a visible one counts.
    for (auto* w : QApplication::topLevelWidgets())
      if (w->objectName() == "ConfirmDeleteProduct" && w->isVisible()) dialog = w;
    return dialog != nullptr;
  }));
  // The labels' texts are joined, so the check does not depend on which label carries the warning.
  QString shown;
  for (auto* l : dialog->findChildren<QLabel*>()) shown += l->text() + "\n";
  EXPECT_TRUE(shown.contains("forma parte de 2 packs")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("·  Pack once")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("·  Desayuno")) << shown.toStdString();
  // The flour is in three packs, but the inactive one is neither counted nor named, hence the 2
  // above.
  EXPECT_FALSE(shown.contains("Pack viejo")) << shown.toStdString();
}

}  // namespace
}  // namespace morvia::test
