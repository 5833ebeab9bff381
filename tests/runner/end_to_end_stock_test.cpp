// The real program end to end for stock: a whole-store count of the bakery's bread and
// milk, scanned by barcode at the warehouse, reviewed, applied; then a product's detail
// opened from the catalogue with its three tabs. The server's side of the count moves on
// as the count does (the routes file is written again at each step); what it received is
// read back from its calls. Both sizes and both themes are shot along the way.

#include "end_to_end_fixture.h"

#include "proto/pricelist.pb.h"
#include "proto/stock.pb.h"

namespace morvia::test {
namespace {

const char* const kListCounts = "/stock.StockService/ListStockCounts";
const char* const kCreateCount = "/stock.StockService/CreateStockCount";
const char* const kGetCount = "/stock.StockService/GetStockCount";
const char* const kCountLines = "/stock.StockService/ListStockCountLines";
const char* const kSaveLine = "/stock.StockService/SaveStockCountLine";
const char* const kReview = "/stock.StockService/GetStockCountReview";
const char* const kApply = "/stock.StockService/ApplyStockCount";
const char* const kStockByProduct = "/stock.StockService/GetStockByProduct";
const char* const kProductMovements = "/stock.StockService/ListMovements";
const char* const kItemPrices = "/pricelist.PriceListService/ListItemPrices";
const char* const kPriceLists = "/pricelist.PriceListService/ListPriceLists";
const char* const kMilkBarcode = "7802950000012";
// The new-count sheet's "Empezar a contar" at 1440x900.
constexpr QPoint kStartCount(923, 851);
// The count page's full-width bottom button at 1440x900 ("Revisar diferencias",
// "Aplicar al stock").
constexpr QPoint kBottomButton(720, 859);
// The count confirmation's "Aplicar", in its dialog over a 1440x900 window.
constexpr QPoint kConfirmApply(873, 550);
// A full page's back arrow, and in the products module at 1440x900 the bread's card
// (the second, in name order).
constexpr QPoint kPageBack(28, 72);
constexpr QPoint kBreadCard(529, 311);
// The product detail's tabs, under its bar (the same at both sizes).
constexpr QPoint kDataTab(35, 121);
constexpr QPoint kStockTab(107, 121);
constexpr QPoint kPricesTab(182, 121);

// What the server holds of the count: the products counted so far (bread 40, milk 12,
// both in the warehouse) and whether it was applied.
struct CountOnServer {
  int counted = 0;
  bool applied = false;
};

class StockEndToEnd : public EndToEnd {
 protected:
  static stock::Location location(const char* id, const char* name, const char* code, const char* type) {
    stock::Location l;
    l.set_id(id);
    l.set_store_id("s-1");
    l.set_name(name);
    l.set_code(code);
    l.set_type(type);
    l.set_active(true);
    return l;
  }

  // The routes of the stock server as it stands, before the shop's own.
  void serveCount(const CountOnServer& state) {
    const stock::Location warehouse = location("loc-bod", "Bodega", "BOD", "warehouse");
    const stock::Location floor = location("loc-sala", "Sala de ventas", "SAL", "floor");
    stock::ListLocationsResponse locations;
    *locations.add_locations() = warehouse;
    *locations.add_locations() = floor;

    stock::StockCount count;
    count.set_id("cnt-1");
    count.set_store_id("s-1");
    count.set_store_name("Casa Matriz");
    count.set_status(state.applied ? "applied" : "open");
    count.set_scope_all_locations(true);
    count.set_created_by_name("Ana María Rojas");
    count.set_created_at("2026-12-15T09:00:00Z");
    if (state.applied) {
      count.set_applied_by_name("Ana María Rojas");
      count.set_applied_at("2026-12-15T09:20:00Z");
    }
    *count.add_locations() = warehouse;
    *count.add_locations() = floor;
    count.set_product_count(state.counted);
    count.set_line_count(state.counted);
    stock::StockCountResponse countAnswer;
    *countAnswer.mutable_count() = count;

    struct Counted {
      const char* id;
      const char* name;
      int qty;
      int system;
    };
    const Counted products[] = {{"p-pan", "Pan amasado", 40, 46}, {"p-leche", "Leche entera 1 L", 12, 12}};
    stock::ListStockCountLinesResponse lines;
    stock::StockCountReviewResponse review;
    *review.mutable_count() = count;
    for (int i = 0; i < state.counted; ++i) {
      const Counted& p = products[i];
      auto* line = lines.add_lines();
      line->set_id(std::string("line-") + p.id);
      line->set_product_id(p.id);
      line->set_product_name(p.name);
      line->set_product_sku(std::string("SKU-") + p.id);
      line->set_location_id("loc-bod");
      line->set_location_code("BOD");
      line->set_location_name("Bodega");
      line->set_counted_qty(p.qty);
      line->set_counted_by_name("Ana María Rojas");
      line->set_counted_at(i == 0 ? "2026-12-15T09:05:00Z" : "2026-12-15T09:06:00Z");
      auto* v = review.add_variances();
      v->set_product_id(p.id);
      v->set_product_name(p.name);
      v->set_product_sku(std::string("SKU-") + p.id);
      v->set_counted_qty(p.qty);
      v->set_system_qty(p.system);
      v->set_diff_qty(p.qty - p.system);
      v->set_cost_cents(90000);
      v->set_has_cost(true);
      v->set_diff_value_cents(int64_t(p.qty - p.system) * 90000);
      auto* at = v->add_locations();
      at->set_location_code("BOD");
      at->set_location_name("Bodega");
      at->set_counted_qty(p.qty);
      at->set_system_qty(p.system);
      at->set_diff_qty(p.qty - p.system);
    }
    auto* cake = review.add_uncounted();
    cake->set_product_id("p-queque");
    cake->set_product_name("Queque de naranja");
    cake->set_product_sku("SKU-p-queque");
    cake->set_system_qty(5);
    review.set_diff_value_cents(int64_t(40 - 46) * 90000);
    stock::StockCountLineResponse saved;
    if (state.counted > 0) *saved.mutable_line() = lines.lines(state.counted - 1);

    // The list answers every status alike: it holds no count until this one is applied.
    stock::ListStockCountsResponse counts;
    if (state.applied) *counts.add_counts() = count;

    // The bread's stock at this store, and its list prices.
    stock::StockItemResponse bread;
    bread.mutable_item()->set_id("stk-pan");
    bread.mutable_item()->set_store_id("s-1");
    bread.mutable_item()->set_store_name("Casa Matriz");
    bread.mutable_item()->set_product_id("p-pan");
    bread.mutable_item()->set_product_name("Pan amasado");
    bread.mutable_item()->set_product_sku("SKU-p-pan");
    bread.mutable_item()->set_stock(state.applied ? 40 : 46);
    bread.mutable_item()->set_low_stock_threshold(10);
    for (const auto& [code, name, qty] : {std::tuple{"BOD", "Bodega", 30}, std::tuple{"SAL", "Sala de ventas", 10}}) {
      auto* at = bread.mutable_item()->add_location_stocks();
      at->set_location_code(code);
      at->set_location_name(name);
      at->set_stock(qty);
    }
    stock::ListMovementsResponse movements;
    auto* m = movements.add_movements();
    m->set_id("mov-1");
    m->set_store_id("s-1");
    m->set_product_id("p-pan");
    m->set_product_name("Pan amasado");
    m->set_product_sku("SKU-p-pan");
    m->set_type_code("count");
    m->set_type_label("Inventario");
    m->set_direction(-1);
    m->set_quantity(6);
    m->set_stock_before(46);
    m->set_stock_after(40);
    m->set_created_at("2026-12-15T09:20:00Z");
    pricelist::ListItemPricesResponse prices;
    auto* wholesale = prices.add_prices();
    wholesale->set_price_list_id("pl-mayor");
    wholesale->set_price_list_name("Mayorista");
    wholesale->add_store_ids("s-1");
    wholesale->set_unit_price_cents(159000);
    pricelist::ListPriceListsResponse lists;
    auto* list = lists.add_price_lists();
    list->set_id("pl-mayor");
    list->set_name("Mayorista");
    list->set_active(true);

    // The store's levels: the bread low at its threshold's edge, the milk out.
    stock::ListStockResponse levels;
    for (const auto& [id, name, qty] : {std::tuple{"p-pan", "Pan amasado", state.applied ? 40 : 46},
                                        std::tuple{"p-leche", "Leche entera 1 L", 0}}) {
      auto* item = levels.add_items();
      item->set_id(std::string("stk-") + id);
      item->set_store_id("s-1");
      item->set_product_id(id);
      item->set_product_name(name);
      item->set_product_sku(std::string("SKU-") + id);
      item->set_stock(qty);
      item->set_low_stock_threshold(10);
    }
    levels.set_total(2);
    stock::StockStatsResponse stats;
    stats.set_in_stock(1);
    stats.set_out_of_stock(1);
    stats.set_total(2);
    stats.set_total_units(state.applied ? 40 : 46);
    for (const auto& [code, name, qty] : {std::tuple{"BOD", "Bodega", 30}, std::tuple{"SAL", "Sala de ventas", 10}}) {
      auto* at = stats.add_locations();
      at->set_location_code(code);
      at->set_location_name(name);
      at->set_product_count(1);
      at->set_total_stock(qty);
    }

    extraRoutes = route(kListStock, 0, {}, &levels) + route(kStockStats, 0, {}, &stats) +
                  route(kLocations, 0, {}, &locations) + route(kCreateCount, 0, {}, &countAnswer) +
                  route(kGetCount, 0, {}, &countAnswer) + route(kCountLines, 0, {}, &lines) +
                  route(kSaveLine, 0, {}, &saved) + route(kReview, 0, {}, &review) +
                  route(kApply, 0, {}, &countAnswer) + route(kListCounts, 0, {}, &counts) +
                  route(kStockByProduct, 0, {}, &bread) + route(kProductMovements, 0, {}, &movements) +
                  route(kItemPrices, 0, {}, &prices) + route(kPriceLists, 0, {}, &lists);
    writeRoutes(routes(true));
  }
};

TEST_F(StockEndToEnd, ACountOfTwoScannedProductsIsReviewedAndAppliedAndAProductsDetailOpens) {
  startServer();
  serveCount({});
  QImage home;
  openHome(home);
  if (HasFatalFailure()) return;

  // The products module, its "Inventarios" section: no count yet.
  click(productsCard());
  shotChanged(QStringLiteral("catalogue-1440x900"), home);
  click(menuRow(QStringLiteral("Inventarios")));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kListCounts) >= 1; }, 20000)) << "the counts were not asked for";
  shotChanged(QStringLiteral("counts-empty-1440x900"));
  click(kNewInBar);  // "Nuevo inventario"
  ASSERT_TRUE(waitUntil([&] { return callsTo(kLocations) >= 1; }, 20000)) << "the locations were not asked for";
  shotChanged(QStringLiteral("new-count-sheet-1440x900"));
  click(kStartCount);
  ASSERT_TRUE(waitUntil([&] { return callsTo(kCreateCount) == 1; }, 20000)) << "the count was not created";
  stock::CreateStockCountRequest created;
  ASSERT_TRUE(created.ParseFromString(requestsTo(kCreateCount).back().toStdString()));
  EXPECT_EQ(created.store_id(), "s-1");
  EXPECT_EQ(created.location_ids_size(), 2) << "both locations are ticked at first";
  ASSERT_TRUE(waitUntil([&] { return callsTo(kCountLines) >= 1; }, 20000)) << "the count was not opened";
  shotChanged(QStringLiteral("counting-empty-1440x900"));

  // The scanner at the warehouse: the bread, 40; the milk, 12. The code field keeps the
  // keyboard, and the quantity dialog opens with it.
  scan(QString::fromLatin1(kBreadBarcode));
  shotChanged(QStringLiteral("quantity-bread"));
  type(QStringLiteral("40"));
  serveCount({.counted = 1});
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSaveLine) == 1; }, 20000)) << "the bread's line was not saved";
  shotChanged(QStringLiteral("counting-bread"));
  scan(QString::fromLatin1(kMilkBarcode));
  shotChanged(QStringLiteral("quantity-milk"));
  type(QStringLiteral("12"));
  serveCount({.counted = 2});
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSaveLine) == 2; }, 20000)) << "the milk's line was not saved";
  shotChanged(QStringLiteral("counting-two-1440x900"));
  const QList<QByteArray> saves = requestsTo(kSaveLine);
  for (const auto& [i, product, qty] : {std::tuple{0, "p-pan", 40}, std::tuple{1, "p-leche", 12}}) {
    stock::SaveStockCountLineRequest line;
    ASSERT_TRUE(line.ParseFromString(saves[i].toStdString()));
    EXPECT_EQ(line.count_id(), "cnt-1");
    EXPECT_EQ(line.product_id(), product);
    EXPECT_EQ(line.location_id(), "loc-bod") << "counted where the count starts, the first location";
    EXPECT_EQ(line.counted_qty(), qty);
  }
  resize(1024, 700);
  shot(QStringLiteral("counting-two-1024x700"));
  resize(1440, 900);

  // The review, in the dark: the bread is 6 short, the milk matches, the cake was not
  // counted.
  theme(true);
  shotChanged(QStringLiteral("counting-two-dark-1440x900"));
  click(kBottomButton);  // "Revisar diferencias (2)"
  ASSERT_TRUE(waitUntil([&] { return callsTo(kReview) >= 1; }, 20000)) << "the review was not asked for";
  shotChanged(QStringLiteral("review-dark-1440x900"));
  resize(1024, 700);
  shot(QStringLiteral("review-dark-1024x700"));
  resize(1440, 900);
  const QImage review = shot(QStringLiteral("review-dark-1440x900-again"));
  click(kBottomButton);  // "Aplicar al stock"
  shotChanged(QStringLiteral("apply-confirmation-dark"), review);
  serveCount({.counted = 2, .applied = true});
  click(kConfirmApply);
  ASSERT_TRUE(waitUntil([&] { return callsTo(kApply) == 1; }, 20000)) << "the count was not applied";
  stock::ApplyStockCountRequest applied;
  ASSERT_TRUE(applied.ParseFromString(requestsTo(kApply).back().toStdString()));
  EXPECT_EQ(applied.count_id(), "cnt-1");
  const QImage done = shotChanged(QStringLiteral("applied-dark-1440x900"), review);
  EXPECT_GT(difference(review, done), 0.01) << "the review did not turn read-only";
  theme(false);
  shotChanged(QStringLiteral("applied-1440x900"));
  EXPECT_EQ(callsTo(kApply), 1) << "one apply";

  // Back in the catalogue, the bread's detail: "Datos", "Stock", "Precios". On the way,
  // the list shows the applied count (its shortcut is not looked at: this server answers
  // the open-count lookup with the same list).
  click(kPageBack);
  shotChanged(QStringLiteral("counts-after-apply"));
  click(menuRow(QStringLiteral("Catálogo")));
  const QImage catalogue = shotChanged(QStringLiteral("catalogue-again"));
  click(kBreadCard);
  const QImage data = shotChanged(QStringLiteral("detail-data-1440x900"), catalogue);
  EXPECT_GT(difference(catalogue, data), 0.05) << "the detail did not open";
  // Its stock at this store, by location, with the count's movement.
  click(kStockTab);
  ASSERT_TRUE(waitUntil([&] { return callsTo(kStockByProduct) >= 1; }, 20000)) << "the product's stock was not asked for";
  const QImage stockTab = shotChanged(QStringLiteral("detail-stock-1440x900"), data);
  stock::GetStockByProductRequest asked;
  ASSERT_TRUE(asked.ParseFromString(requestsTo(kStockByProduct).back().toStdString()));
  EXPECT_EQ(asked.product_id(), "p-pan");
  EXPECT_EQ(asked.store_id(), "s-1");
  click(kPricesTab);
  ASSERT_TRUE(waitUntil([&] { return callsTo(kItemPrices) >= 1; }, 20000)) << "the product's prices were not asked for";
  shotChanged(QStringLiteral("detail-prices-1440x900"), stockTab);
  resize(1024, 700);
  shot(QStringLiteral("detail-prices-1024x700"));
  click(kStockTab);
  shotChanged(QStringLiteral("detail-stock-1024x700"));
  theme(true);
  shotChanged(QStringLiteral("detail-stock-dark-1024x700"));
  click(kDataTab);
  shotChanged(QStringLiteral("detail-data-dark-1024x700"));
  resize(1440, 900);
  shot(QStringLiteral("detail-data-dark-1440x900"));
  click(kPricesTab);
  shotChanged(QStringLiteral("detail-prices-dark-1440x900"));
  click(kStockTab);
  shotChanged(QStringLiteral("detail-stock-dark-1440x900"));

  // The stock pages through theme switches: the store band, the side menu's selected row
  // and the cards follow each switch. The account sheet is closed by Escape, and a Return
  // after it opens nothing (the keyboard is not left on the bell).
  click(kPageBack);
  shotChanged(QStringLiteral("catalogue-dark"));
  click(menuRow(QStringLiteral("Stock")));
  shotChanged(QStringLiteral("stock-dark-1440x900"));
  theme(false);
  const QImage stockLight = shotChanged(QStringLiteral("stock-light-1440x900"));
  key(QStringLiteral("Return"));
  // The search field's caret may blink between the two pictures (a few dozen pixels);
  // anything opened would change far more.
  EXPECT_LT(difference(stockLight, shot(QStringLiteral("stock-light-after-return"), 1500)), 0.0005)
      << "Return after closing the account sheet opened something";
  click(menuRow(QStringLiteral("Movimientos")));
  shotChanged(QStringLiteral("movements-light-1440x900"));
  theme(true);
  shotChanged(QStringLiteral("movements-dark-1440x900"));
  click(menuRow(QStringLiteral("Inventarios")));
  shotChanged(QStringLiteral("counts-dark-1440x900"));
  resize(1024, 700);
  shot(QStringLiteral("counts-dark-1024x700"));
  click(kNarrowMenuButton);
  shotChanged(QStringLiteral("menu-dark-1024x700"));
}

// An administrator opens a product's prices and the price lists, signs out, and a user
// whose role is the stock alone (modules "catalog" and "catalog.stock") signs in on the
// same terminal. The server refuses that session's calls outside its role, as the central
// server does; the stock user's walk through the stock page and a product's tabs meets
// no refusal, asks nothing of the price lists, and shows no "Precios".
TEST_F(StockEndToEnd, AStockOnlyUserAfterAnAdministratorAsksNothingOutsideTheRole) {
  startServer();
  serveCount({});
  QImage home;
  openHome(home);
  if (HasFatalFailure()) return;
  const auto menuItem = [&](const char* text) {
    const QRect item = widgetShowing(QString::fromUtf8(text), QStringLiteral("AppShellMenu"));
    EXPECT_TRUE(item.isValid()) << "no \"" << text << "\" in the menu column";
    return item.center();
  };

  // The administrator: the bread's "Precios" tab, then the price lists.
  click(productsCard());
  const QImage catalogue = shotChanged(QStringLiteral("admin-catalogue-1440x900"), home);
  click(kBreadCard);
  const QImage data = shotChanged(QStringLiteral("admin-detail-data-1440x900"), catalogue);
  click(kPricesTab);
  ASSERT_TRUE(waitUntil([&] { return callsTo(kItemPrices) >= 1; }, 20000)) << "the product's prices were not asked for";
  shotChanged(QStringLiteral("admin-detail-prices-1440x900"), data);
  click(kPageBack);
  const QImage back = shotChanged(QStringLiteral("admin-catalogue-again"));
  click(menuItem("Precios"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kPriceLists) >= 1; }, 20000)) << "the price lists were not asked for";
  shotChanged(QStringLiteral("admin-price-lists-1440x900"), back);
  click(menuRow(QStringLiteral("Inicio")));
  const QImage adminHome = shotChanged(QStringLiteral("admin-home-again"));

  // Signing out from "Mi cuenta": "Sistema", "Claro", "Oscuro", "Cambiar contraseña",
  // "Cerrar sesión", and the confirmation's safe "Cancelar" first.
  click(QPoint(1440 - 26, 22));
  shot(QStringLiteral("account-sheet"));
  keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
        QStringLiteral("Return")});
  shot(QStringLiteral("sign-out-confirmation"));
  keys({QStringLiteral("Tab"), QStringLiteral("Return")});
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSignOut) == 1; }, 20000)) << "no remote sign-out";
  const QImage signedOut = shotChanged(QStringLiteral("login-after-sign-out"), adminHome);

  // The stock user's session, and its role on the server.
  auth::SignInResponse session;
  session.set_org_id("org-1");
  session.set_user_id("u-marta");
  session.set_name("Marta Fuentes");
  session.set_email("marta@laespiga.cl");
  session.set_role("Bodega");
  session.set_session_token("tok-e2e-stock");
  session.add_modules("catalog");
  session.add_modules("catalog.stock");
  // The certificates have not changed since the administrator's pull, so the sync
  // answers none changed, as the central server does past the terminal's watermark.
  const sii::ListSiiCertsResponse unchanged;
  extraRoutes = "role\ttok-e2e-stock\tcatalog\tcatalog.stock\n" + route(kSignIn, 0, {}, &session) +
                route(kCertsSync, 0, {}, &unchanged) + extraRoutes;
  writeRoutes(routes(true));
  const int signIns = callsTo(kSignIn), pricesAsked = callsTo(kItemPrices), listsAsked = callsTo(kPriceLists),
            stockAsked = callsTo(kStockByProduct), levelsAsked = callsTo(kListStock);
  type(QStringLiteral("marta@laespiga.cl"));
  key(QStringLiteral("Return"));
  type(QStringLiteral("clave-marta-1"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSignIn) > signIns; }, 20000)) << "the stock user's sign-in was not sent";
  const QImage stockHome = shotChanged(QStringLiteral("stock-user-home-1440x900"), signedOut);

  // "Productos" opens on the one section the role names, the store's stock, with no
  // menu column (so no "Precios"); the bread's row opens its detail, "Datos" and "Stock".
  click(productsCard());
  ASSERT_TRUE(waitUntil([&] { return callsTo(kListStock) > levelsAsked; }, 20000))
      << "the stock levels were not asked for; calls:\n" << calledPaths();
  const QImage stockPage = shotChanged(QStringLiteral("stock-user-stock-1440x900"), stockHome);
  EXPECT_FALSE(widgetShowing(QStringLiteral("Precios"), QStringLiteral("AppShellMenu"), 1000).isValid())
      << "the price lists are offered to the stock user";
  const QRect breadRow = widgetShowing(QStringLiteral("Pan amasado"));
  ASSERT_TRUE(breadRow.isValid()) << "no bread in the stock list";
  click(breadRow.center());
  const QImage stockData = shotChanged(QStringLiteral("stock-user-detail-data-1440x900"), stockPage);
  EXPECT_GT(difference(stockPage, stockData), 0.05) << "the product's detail did not open";
  click(kStockTab);
  ASSERT_TRUE(waitUntil([&] { return callsTo(kStockByProduct) > stockAsked; }, 20000))
      << "the product's stock was not asked for; calls:\n" << calledPaths();
  const QImage stockTab = shotChanged(QStringLiteral("stock-user-detail-stock-1440x900"), stockData);
  // Where the administrator's third tab was: nothing to open.
  click(kPricesTab);
  EXPECT_LT(difference(stockTab, shot(QStringLiteral("stock-user-no-prices-tab"), 1500)), 0.0005)
      << "something opened where the administrator's \"Precios\" tab is";
  theme(true);
  resize(1024, 700);
  shot(QStringLiteral("stock-user-detail-stock-dark-1024x700"));
  click(kDataTab);
  shotChanged(QStringLiteral("stock-user-detail-data-dark-1024x700"));
  click(kPageBack);
  shotChanged(QStringLiteral("stock-user-stock-dark-1024x700"));

  // The server's log: no call refused for its role, and the price lists never asked
  // again once the stock user signed in.
  QFile serverLog(callsPath);
  ASSERT_TRUE(serverLog.open(QIODevice::ReadOnly));
  QByteArray refused;
  int stockUserCalls = 0;
  while (!serverLog.atEnd()) {
    const QByteArray line = serverLog.readLine();
    if (line.contains("\t!refused=")) refused += line.split('\t').value(0) + '\n';
    if (line.contains("\tx-session-token=tok-e2e-stock")) ++stockUserCalls;
  }
  EXPECT_TRUE(refused.isEmpty()) << "refused for the role:\n" << refused.toStdString();
  EXPECT_GT(stockUserCalls, 0) << "no call carried the stock user's session";
  EXPECT_EQ(callsTo(kItemPrices), pricesAsked) << calledPaths();
  EXPECT_EQ(callsTo(kPriceLists), listsAsked) << calledPaths();
}

}  // namespace
}  // namespace morvia::test
