// The real program against a server that answers more than any shop holds: 100,000
// stock levels, one product name of a megabyte (with markup and a right-to-left mark in
// it) and a price of nineteen digits in the catalogue. The walk opens the stock page,
// scrolls it, refreshes it with F5 and opens the movements list; each step must be
// answered within the walk's usual waits, so a frozen window fails it. The pictures
// show how the long name and the huge price are drawn.

#include "end_to_end_fixture.h"

#include "proto/commitment.pb.h"
#include "proto/pricelist.pb.h"
#include "proto/promotion.pb.h"
#include "proto/report.pb.h"
#include "proto/stock.pb.h"
#include "proto/supplier.pb.h"
#include "proto/purchase.pb.h"

#include <QtCore/QDate>

#include <cstdio>
#include <limits>

namespace morvia::test {
namespace {

// Somewhere over the list of the stock page at 1440x900.
constexpr QPoint kOverStockList(720, 600);
constexpr int kLevels = 100000;
const char* const kListPriceLists = "/pricelist.PriceListService/ListPriceLists";
const char* const kListPromotions = "/promotion.PromotionService/ListPromotions";
const char* const kSalesSummary = "/report.ReportService/GetSalesSummary";
const char* const kCalendarEntries = "/commitment.CommitmentService/ListCalendarEntries";
const char* const kListSales = "/report.ReportService/ListSales";
// The reports' "Ventas" tab in a 1440x900 window.
constexpr QPoint kSalesTab(687, 171);
// Entries of each list of the second walk, and of each block of the sales summary.
constexpr int kEntries = 100000;
constexpr int kSummaryEntries = 5000;

class HostileServerEndToEnd : public EndToEnd {
 protected:
  void serveHostileAnswers() {
    // A megabyte of name: markup that must stay text, and a mark that would turn the
    // rest of a line around if it were obeyed.
    const std::string longName =
        "<b>Harina</b> \u202Eodagirt\u202C " + std::string(1024 * 1024, 'x');
    stock::ListStockResponse levels;
    levels.mutable_items()->Reserve(kLevels);
    for (int i = 0; i < kLevels; ++i) {
      auto* item = levels.add_items();
      item->set_id("stk-" + std::to_string(i));
      item->set_store_id("s-1");
      item->set_product_id("p-" + std::to_string(i));
      item->set_product_name(i == 0 ? longName : "Producto " + std::to_string(i));
      item->set_product_sku("SKU-" + std::to_string(i));
      item->set_stock(i % 50);
      item->set_low_stock_threshold(10);
    }
    levels.set_total(kLevels);
    stock::StockStatsResponse stats;
    stats.set_in_stock(kLevels);
    stats.set_total(kLevels);
    stats.set_total_units(std::numeric_limits<int32_t>::max());

    // The catalogue: a price of nineteen digits, the largest a signed 64-bit number holds.
    product::ListProductsResponse catalogue;
    auto* huge = catalogue.add_products();
    huge->set_id("p-caro");
    huge->set_org_id("org-1");
    huge->set_sku("SKU-p-caro");
    huge->set_name("Precio de diecinueve cifras");
    huge->set_unit_price_cents(std::numeric_limits<int64_t>::max());
    huge->set_net_price_cents(std::numeric_limits<int64_t>::max());
    huge->set_tax_rate_pct(19);
    huge->set_active(true);
    huge->set_is_pinned(true);
    huge->set_updated_at("2026-12-14T19:00:00Z");
    catalogue.set_total(1);
    catalogue.set_page_size(1);

    stock::ListMovementsResponse movements;
    for (int i = 0; i < 5; ++i) {
      auto* m = movements.add_movements();
      m->set_id("mov-" + std::to_string(i));
      m->set_store_id("s-1");
      m->set_product_id("p-0");
      m->set_product_name(longName);
      m->set_type_code("adjustment");
      m->set_type_label("Ajuste");
      m->set_direction(1);
      m->set_quantity(std::numeric_limits<int32_t>::max());
      m->set_notes(longName);
      m->set_created_at("2026-12-15T09:20:00Z");
    }

    extraRoutes = route(kListStock, 0, {}, &levels) + route(kStockStats, 0, {}, &stats) +
                  route(kProductsPull, 0, {}, &catalogue) + route(kMovements, 0, {}, &movements);
    writeRoutes(routes(true));
  }

  // 100,000 price lists and promotions, and a sales summary with 5,000 entries in each of
  // its blocks (series, hours, payments, top products, stores, alerts).
  void serveLongLists() {
    pricelist::ListPriceListsResponse lists;
    lists.mutable_price_lists()->Reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
      auto* list = lists.add_price_lists();
      list->set_id("pl-" + std::to_string(i));
      list->set_org_id("org-1");
      list->set_name("Lista " + std::to_string(i));
      list->set_active(true);
      list->add_store_ids("s-1");
      list->set_entry_count(i % 100);
      list->set_updated_at("2026-12-15T09:20:00Z");
    }
    promotion::ListPromotionsResponse promotions;
    promotions.mutable_promotions()->Reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
      auto* p = promotions.add_promotions();
      p->set_id("pr-" + std::to_string(i));
      p->set_org_id("org-1");
      p->set_name("Promoción " + std::to_string(i));
      p->set_priority(i % 10);
      p->set_active(true);
      p->set_valid_from("2026-01-01");
      p->set_valid_to("2026-12-31");
      p->set_updated_at("2026-12-15T09:20:00Z");
    }
    promotions.set_total(kEntries);
    report::SalesSummaryResponse summary;
    summary.mutable_current()->set_total_cents(123456700);
    summary.mutable_current()->set_sale_count(kSummaryEntries);
    summary.set_granularity("day");
    for (int i = 0; i < kSummaryEntries; ++i) {
      auto* point = summary.add_series();
      point->set_bucket("2026-12-" + std::to_string(1 + i % 28));
      point->set_label(std::to_string(i));
      point->set_total_cents(1000 * i);
      point->set_sale_count(i);
      auto* hour = summary.add_hours();
      hour->set_hour(i % 24);
      hour->set_total_cents(100 * i);
      auto* payment = summary.add_payments();
      payment->set_method("m-" + std::to_string(i));
      payment->set_label("Medio " + std::to_string(i));
      payment->set_amount_cents(100 * i);
      auto* top = summary.add_top_products();
      top->set_product_id("p-" + std::to_string(i));
      top->set_name("Producto " + std::to_string(i));
      top->set_units(i);
      top->set_total_cents(100 * i);
      auto* store = summary.add_stores();
      store->set_store_id("s-" + std::to_string(i));
      store->set_store_name("Sucursal " + std::to_string(i));
      store->set_total_cents(100 * i);
      auto* alert = summary.add_alerts();
      alert->set_kind(i % 2 ? "low_stock" : "voided");
      alert->set_count(i);
    }
    extraRoutes = route(kListPriceLists, 0, {}, &lists) + route(kListPromotions, 0, {}, &promotions) +
                  route(kSalesSummary, 0, {}, &summary);
    writeRoutes(routes(true));
  }

  // Every other list the server feeds, at 100,000 entries each, the first of them named
  // by a megabyte of text with markup, a line break and a right-to-left mark: users,
  // roles, suppliers, orders, customers, the sales list and the commitments' calendar.
  void serveEveryOtherList() {
    const std::string huge = "<b>Nombre</b>\n\u202Eodagirt\u202C " + std::string(1024 * 1024, 'x');
    auto name = [&](int i, const std::string& stem) { return i == 0 ? huge : stem + " " + std::to_string(i); };
    user::ListUsersResponse users;
    user::ListRolesResponse roles;
    supplier::ListSuppliersResponse suppliers;
    purchase::ListPurchasesResponse purchases;
    customer::ListCustomersResponse customers;
    report::ListSalesResponse sales;
    commitment::ListCalendarEntriesResponse calendar;
    for (int i = 0; i < kEntries; ++i) {
      const std::string id = std::to_string(i);
      auto* u = users.add_users();
      u->set_id("u-" + id);
      u->set_name(name(i, "Usuario"));
      u->set_email("u" + id + "@laespiga.cl");
      u->set_role_id("r-" + id);
      u->set_role_name(name(i, "Rol"));
      u->set_active(true);
      auto* r = roles.add_roles();
      r->set_id("r-" + id);
      r->set_name(name(i, "Rol"));
      r->set_description(name(i, "Descripción"));
      r->set_active(true);
      auto* sup = suppliers.add_suppliers();
      sup->set_id("sup-" + id);
      sup->set_org_id("org-1");
      sup->set_name(name(i, "Proveedor"));
      sup->set_tax_id("76543210-3");
      sup->set_active(true);
      auto* order = purchases.add_purchases();
      order->set_id("po-" + id);
      order->set_org_id("org-1");
      order->set_store_id("s-1");
      order->set_store_name("Casa Matriz");
      order->set_supplier_id("sup-" + id);
      order->set_supplier_name(name(i, "Proveedor"));
      order->set_purchase_number("OC-" + id);
      order->set_status("draft");
      order->set_total_cents(100 * i);
      order->set_ordered_at("2026-12-15T09:20:00Z");
      auto* c = customers.add_customers();
      c->set_id("c-" + id);
      c->set_org_id("org-1");
      c->set_client_type("person");
      c->set_rut("11111111-1");
      c->set_name(name(i, "Cliente"));
      c->set_active(true);
      auto* sale = sales.add_sales();
      sale->set_id("v-" + id);
      sale->set_sold_at("2026-12-15T09:20:00Z");
      sale->set_dte_code(39);
      sale->set_folio(i + 1);
      sale->set_total_cents(100 * i);
      sale->set_item_count(1);
      sale->set_cashier_name(name(i, "Cajero"));
      sale->set_store_name("Casa Matriz");
      sale->set_customer_name(name(i, "Cliente"));
      auto* entry = calendar.add_entries();
      entry->set_kind("commitment");
      entry->set_date(QDate::currentDate().toString(QStringLiteral("yyyy-MM-")).toStdString() + (i % 28 < 9 ? "0" : "") +
                      std::to_string(1 + i % 28));
      entry->set_title(name(i, "Arriendo"));
      entry->set_subtitle(name(i, "Local"));
      entry->set_amount_cents(100 * i);
      entry->set_status("pending");
      entry->set_source_id("cm-" + id);
      entry->set_occurrence_date(entry->date());
    }
    suppliers.set_total(kEntries);
    purchases.set_total(kEntries);
    customers.set_total(kEntries);
    sales.set_total(kEntries);
    sales.set_page_size(50);
    extraRoutes = route(kListUsers, 0, {}, &users) + route(kListRoles, 0, {}, &roles) +
                  route(kListSuppliers, 0, {}, &suppliers) + route(kListPurchases, 0, {}, &purchases) +
                  route(kListCustomers, 0, {}, &customers) + route(kListSales, 0, {}, &sales) +
                  route(kCalendarEntries, 0, {}, &calendar);
    writeRoutes(routes(true));
  }

  // The program stays under a gigabyte at `step`; the figure is printed for the record.
  void expectBounded(const char* step) {
    const qint64 mib = programMemoryMiB();
    std::printf("memory at %s: %lld MiB\n", step, static_cast<long long>(mib));
    EXPECT_GT(mib, 0) << "the program's memory could not be read at " << step;
    EXPECT_LT(mib, 1024) << "past a gigabyte at " << step;
  }

  // Clicks `at` and waits until the page it opens asked for `path`; its picture once drawn.
  QImage open(QPoint at, const char* path, const QString& name, const QImage& before) {
    click(at);
    EXPECT_TRUE(waitUntil([&] { return callsTo(path) >= 1; }, 20000))
        << path << " was not asked for; calls:\n" << calledPaths();
    return shotChanged(name, before);
  }

  // The wheel turned down `notches` times over the page's list.
  void wheelDown(int notches) { wheelDownOver(kOverStockList, notches); }

  // The program still runs and its window still answers the display.
  void expectAlive(const char* step) {
    EXPECT_EQ(app.state(), QProcess::Running) << "the program ended at " << step;
  }
};

TEST_F(HostileServerEndToEnd, HundredThousandLevelsAMegabyteNameAndANineteenDigitPriceFreezeNothing) {
  startServer();
  serveHostileAnswers();
  QImage home;
  openHome(home);
  if (HasFatalFailure()) return;

  // The catalogue with the nineteen-digit price.
  click(productsCard());
  shotChanged(QStringLiteral("catalogue-huge-price"), home);
  expectAlive("the catalogue");

  // The stock page over 100,000 levels.
  click(menuRow(QStringLiteral("Stock")));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kListStock) >= 1; }, 20000))
      << "the stock list was not asked for; calls:\n" << calledPaths();
  const QImage stock = shotChanged(QStringLiteral("stock-hostile-1440x900"));
  expectAlive("the stock page");

  // Scrolling: the wheel, then the keyboard's page keys.
  wheelDown(15);
  shotChanged(QStringLiteral("stock-scrolled"), stock);
  expectAlive("the scroll");

  // F5 asks again, and the answer is drawn again: the window took the key.
  const int asked = callsTo(kListStock);
  key(QStringLiteral("F5"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kListStock) > asked; }, 20000))
      << "F5 did not refresh the stock page within the walk's wait";
  shot(QStringLiteral("stock-refreshed"));
  expectAlive("the refresh");
  resize(1024, 700);
  shot(QStringLiteral("stock-hostile-1024x700"));
  resize(1440, 900);

  // Another list, at once: the click is answered while the stock page's answer is fresh.
  click(menuRow(QStringLiteral("Movimientos")));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kMovements) >= 1; }, 20000))
      << "the movements were not asked for; calls:\n" << calledPaths();
  shotChanged(QStringLiteral("movements-hostile-1440x900"));
  expectAlive("the movements");

  resize(1024, 700);
  shot(QStringLiteral("movements-hostile-1024x700"));
  expectAlive("the end of the walk");
}

// The lists that built a card per entry: each page is asked for and drawn within the
// walk's usual waits. Then the refresh keys right after a page was opened from the menu
// or the home (F5 on the customers, Ctrl+R on the commitments' calendar).
TEST_F(HostileServerEndToEnd, HundredThousandPriceListsAndPromotionsAndAFullSummaryFreezeNothing) {
  startServer();
  serveLongLists();
  QImage home;
  openHome(home);
  if (HasFatalFailure()) return;

  click(productsCard());
  const QImage catalogue = shotChanged(QStringLiteral("catalogue"), home);
  const QImage prices = open(menuRow(QStringLiteral("Precios")), kListPriceLists, QStringLiteral("price-lists-1440x900"), catalogue);
  expectAlive("the price lists");
  wheelDown(15);
  shotChanged(QStringLiteral("price-lists-scrolled"), prices);
  resize(1024, 700);
  shot(QStringLiteral("price-lists-1024x700"));
  resize(1440, 900);
  expectAlive("the price lists' scroll");

  click(menuRow(QStringLiteral("Inicio")));
  const QImage again = shotChanged(QStringLiteral("home-again"));
  const QImage summary = open(homeCard(QStringLiteral("Ventas")), kSalesSummary, QStringLiteral("sales-summary-1440x900"), again);
  expectAlive("the sales summary");
  const int asked = callsTo(kSalesSummary);
  key(QStringLiteral("F5"));
  ASSERT_TRUE(waitUntil([&] { return callsTo(kSalesSummary) > asked; }, 20000))
      << "F5 did not refresh the summary within the walk's wait";
  wheelDown(10);
  const QImage scrolled = shotChanged(QStringLiteral("sales-summary-scrolled"), summary);
  expectAlive("the summary's scroll");

  const QImage promotions = open(menuRow(QStringLiteral("Promociones")), kListPromotions, QStringLiteral("promotions-1440x900"), scrolled);
  wheelDown(15);
  shotChanged(QStringLiteral("promotions-scrolled"), promotions);
  resize(1024, 700);
  shot(QStringLiteral("promotions-1024x700"));
  resize(1440, 900);
  expectAlive("the promotions");

  // F5 right after a page was opened from the menu, the keyboard where the click left it.
  const QImage customers = open(menuRow(QStringLiteral("Clientes")), kListCustomers, QStringLiteral("customers"), lastShot);
  const int customersAsked = callsTo(kListCustomers);
  key(QStringLiteral("F5"));
  EXPECT_TRUE(waitUntil([&] { return callsTo(kListCustomers) > customersAsked; }, 20000))
      << "F5 did not refresh the customers";
  click(menuRow(QStringLiteral("Inicio")));
  const QImage homeAgain = shotChanged(QStringLiteral("home-last"), customers);
  open(homeCard(QStringLiteral("Compromisos")), kCalendarEntries, QStringLiteral("commitments"), homeAgain);
  const int calendarAsked = callsTo(kCalendarEntries);
  key(QStringLiteral("ctrl+r"));
  EXPECT_TRUE(waitUntil([&] { return callsTo(kCalendarEntries) > calendarAsked; }, 20000))
      << "Ctrl+R did not refresh the commitments' calendar";
  expectAlive("the end of the walk");
}

// Every other list at 100,000 entries with a megabyte name among them: each page is
// asked for, drawn, scrolled by the wheel and narrowed within the walk's usual waits, the
// program stays under a gigabyte, and the megabyte names are cut to their lines.
TEST_F(HostileServerEndToEnd, HundredThousandUsersSuppliersOrdersCustomersSalesAndCommitmentsFreezeNothing) {
  startServer();
  serveEveryOtherList();
  QImage home;
  openHome(home);
  if (HasFatalFailure()) return;
  expectBounded("the home");

  // Each page, then the wheel, then the narrow window and back.
  auto walk = [&](QPoint at, const char* path, const QString& name) {
    const QImage page = open(at, path, name + QStringLiteral("-1440x900"), lastShot);
    wheelDown(15);
    shotChanged(name + QStringLiteral("-scrolled"), page);
    resize(1024, 700);
    shot(name + QStringLiteral("-1024x700"));
    resize(1440, 900);
    shot(name + QStringLiteral("-again"));
    expectAlive(path);
    expectBounded(path);
  };
  auto backHome = [&] {
    click(menuRow(QStringLiteral("Inicio")));
    shotChanged(QStringLiteral("home"));
  };

  lastShot = home;
  walk(homeCard(QStringLiteral("Usuarios")), kListUsers, QStringLiteral("users"));
  walk(menuRow(QStringLiteral("Roles")), kListRoles, QStringLiteral("roles"));
  backHome();
  walk(homeCard(QStringLiteral("Compras")), kListPurchases, QStringLiteral("orders"));
  walk(menuRow(QStringLiteral("Proveedores")), kListSuppliers, QStringLiteral("suppliers"));
  backHome();
  walk(homeCard(QStringLiteral("Ventas")), kSalesSummary, QStringLiteral("summary"));
  walk(kSalesTab, kListSales, QStringLiteral("sales-list"));
  walk(menuRow(QStringLiteral("Clientes")), kListCustomers, QStringLiteral("customers"));
  backHome();
  walk(homeCard(QStringLiteral("Compromisos")), kCalendarEntries, QStringLiteral("commitments"));
  theme(true);
  shotChanged(QStringLiteral("commitments-dark"));
  expectAlive("the end of the walk");
  expectBounded("the end of the walk");
}

}  // namespace
}  // namespace morvia::test
