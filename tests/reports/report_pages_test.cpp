// The report screens as real widgets offscreen, talking to the loopback test server on a
// fake clock: the dashboard's three layouts, forced fetches that keep figures on screen,
// the detail as dialog or sheet by width, the sales list's empty and partial states,
// the ranking, the cash sessions and the page's refresh; screenshots for a look by eye.
#include "core/permissions/route_permissions.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/server_time.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/overlays.h"
#include "features/device/data/datasources/store_grpc_datasource.h"
#include "features/reports/presentation/pages/cash_sessions_tab.h"
#include "features/reports/presentation/pages/sales_list_tab.h"
#include "features/reports/presentation/pages/sales_page.h"
#include "features/reports/presentation/pages/sales_summary_tab.h"
#include "features/reports/presentation/pages/top_products_tab.h"
#include "features/reports/presentation/widgets/report_charts.h"
#include "features/reports/presentation/widgets/report_views.h"
#include "proto/store.pb.h"
#include "report_fixture.h"
#include "screens/screen_capture.h"
#include "screens/test_windows.h"
#include "test_helpers.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>

namespace morvia::test {
namespace {

// Adds to the report fixture what the tabs and the page need. Routes asked for by a tap are only
// recorded in pushed, so a test reads them there and nothing navigates. The router is a separate
// object for SalesPage, with a user who is signed in and enrolled.
class ReportPagesTest : public ReportFixture {
 protected:
  ReportPagesTest() {
    // The theme belongs to the whole application, so each test starts from light and the
    // destructor sets light again after tests that applied dark.
    applyAppTheme(AppTheme::light());
    deps.reports = reports;
    deps.scope = scope;
    deps.session = session;
    deps.clock = clock;
    deps.push = [this](const QString& route) { pushed << route; };
    router = std::make_unique<AppRouter>(
        [] {
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          // An empty optional means no redirect, so permissions play no part here; the alerts test
          // builds its own router to bring them in.
          in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
          return in;
        },
        appRoutes(), QStringLiteral("/sales"));
  }
  // Open overlays go first, then the windows they were shown over. Events are run after each step
  // so that work queued by the closing happens while the server, the session and deps still exist.
  ~ReportPagesTest() override {
    for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
    flushEvents();
    windows.clear();
    flushEvents();
    applyAppTheme(AppTheme::light());
  }

  // The usual answer, with figures that agree with each other. The total rises from 12,000,000 to
  // 15,000,000 cents, which is the 25% the layout test looks for. The margin has its own base:
  // 3,720,000 of 12,000,000 is 31%, whereas dividing by the total would give 24.8%.
  static report::SalesSummaryResponse summary() {
    report::SalesSummaryResponse a;
    auto* c = a.mutable_current();
    c->set_total_cents(15000000);
    c->set_sale_count(42);
    c->set_avg_ticket_cents(357142);
    c->set_units(118.5);
    c->set_margin_cents(3720000);
    c->set_margin_base_cents(12000000);
    auto* p = a.mutable_previous();
    p->set_total_cents(12000000);
    p->set_sale_count(40);
    p->set_avg_ticket_cents(300000);
    p->set_units(100);
    p->set_margin_cents(3000000);
    p->set_margin_base_cents(10000000);
    const char* days[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"};
    for (int i = 0; i < 13; ++i) {
      auto* s = a.add_series();
      s->set_label(days[i]);
      // The remainder gives bars that are uneven yet the same in each run. For i = 3, 1,131,000 %
      // 900,000 leaves 231,000, so day 4 sells 1,031,000 cents.
      s->set_total_cents(800000 + (i * 377000) % 900000);
      auto* q = a.add_previous_series();
      q->set_label(days[i]);
      q->set_total_cents(700000 + (i * 251000) % 800000);
    }
    for (int h = 9; h <= 20; ++h) {
      auto* b = a.add_hours();
      b->set_hour(h);
      // Hour 13 is the clear peak: the other hours stay below 600,000 + 900,000 = 1,500,000 cents.
      b->set_total_cents((h == 13 ? 2400000 : 600000 + (h * 97000) % 900000));
    }
    // The four amounts add up to the period's 15,000,000 cents. Only the first one is marked as
    // cash equivalent, by the flag that is cleared after the first round.
    const std::pair<const char*, int64_t> pays[] = {{"Efectivo", 6200000}, {"Débito", 5100000}, {"Crédito", 2700000},
                                                    {"Transferencia", 1000000}};
    bool cash = true;
    for (const auto& [label, amount] : pays) {
      auto* x = a.add_payments();
      x->set_label(label);
      x->set_amount_cents(amount);
      x->set_is_cash_equivalent(cash);
      cash = false;
    }
    // The last product has no cost, so its margin of 0 means unknown and not a sale without gain.
    const std::tuple<const char*, const char*, double, int64_t, int64_t, bool> tops[] = {
        {"p1", "Pan amasado", 54.5, 2180000, 650000, true},
        {"p2", "Café de grano 250 g", 12, 1560000, 420000, true},
        {"p3", "Queso mantecoso", 8.25, 990000, 0, false}};
    for (const auto& [id, name, units, total, margin, hasCost] : tops) {
      auto* t = a.add_top_products();
      t->set_product_id(id);
      t->set_name(name);
      t->set_units(units);
      t->set_total_cents(total);
      t->set_margin_cents(margin);
      t->set_has_cost(hasCost);
    }
    // Both stores together make the period's total and its 42 sales (25 + 17). The second has a
    // previous total of 0, which leaves no base for a percentage of change.
    const std::tuple<const char*, int64_t, int, int64_t> stores[] = {{"Centro", 9000000, 25, 7000000},
                                                                     {"Aeropuerto", 6000000, 17, 0}};
    for (const auto& [name, total, count, previous] : stores) {
      auto* s = a.add_stores();
      s->set_store_name(name);
      s->set_total_cents(total);
      s->set_sale_count(count);
      s->set_previous_total_cents(previous);
    }
    auto* alert = a.add_alerts();
    alert->set_kind("low_stock_top");
    alert->set_count(2);
    auto* idle = a.add_alerts();
    idle->set_kind("idle_stock");
    idle->set_count(7);
    idle->set_amount_cents(45000000);
    return a;
  }

  // Hosts a new summary tab and waits for its figures. Both conditions are needed, since a state
  // can keep its old value while a new fetch runs. The check is an EXPECT because a fatal
  // assertion returns without a value and would not compile here; after a timeout the test goes on
  // with the tab as it is.
  SalesSummaryTab* showSummary(int width, int height = 900) {
    auto* tab = new SalesSummaryTab(deps);
    windows.host(tab, width, height);
    EXPECT_TRUE(waitUntil([&] { return tab->load().state().hasValue() && !tab->load().state().isLoading(); }));
    flushEvents();
    return tab;
  }

  // Finds an open overlay by object name and gives null when none matches. With two of the same
  // name the first in the list is returned, so a test dismisses one before it opens the next.
  ModalOverlay* overlay(const char* name) {
    for (auto* o : ModalOverlay::openOverlays())
      if (o->objectName() == QLatin1String(name)) return o;
    return nullptr;
  }

  // Tests may change deps before they build a tab, as the alerts test does with leadsTo.
  ReportTabDeps deps;
  QStringList pushed;
  std::unique_ptr<AppRouter> router;
  TestWindows windows;
};

TEST_F(ReportPagesTest, DashboardLayoutsFollowTheWidth) {
  server.reply(kReportPath + "GetSalesSummary", summary());
  struct Case {
    int width;
    QList<QStringList> rows;
  };
  // Each inner list is one row of blocks from left to right. At 1300 the blocks stand in pairs, at
  // 900 only hours and payments share a row, and at 700 each has its own. The order changes too:
  // payments comes before hours once they are stacked.
  const Case cases[] = {
      {1300, {{"figures", "alerts"}, {"curve", "payments"}, {"hours", "top"}, {"stores"}}},
      {900, {{"figures"}, {"alerts"}, {"curve"}, {"hours", "payments"}, {"top"}, {"stores"}}},
      {700, {{"figures"}, {"alerts"}, {"curve"}, {"payments"}, {"hours"}, {"top"}, {"stores"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    auto* tab = showSummary(c.width);
    EXPECT_EQ(tab->blockRows(), c.rows);
    auto* header = tab->dashboard()->findChild<KpiHeader*>();
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->texts().contains("VENTAS DEL PERÍODO"));
    EXPECT_TRUE(header->texts().contains("▲ 25%"));
    // The margin stands beside the total where the block is 560 wide or more.
    EXPECT_EQ(header->marginBeside(), header->width() >= 560);
    EXPECT_TRUE(header->texts().contains(header->marginBeside() ? "MARGEN ESTIMADO" : "MARGEN"));
    // The window is dropped in each round, so the next width is laid out by a new tab and not by
    // resizing the last one.
    windows.clear();
    flushEvents();
  }
  // One store: no stores block.
  auto single = summary();
  single.mutable_stores()->RemoveLast();
  // With no alerts the figures have the first row to themselves, although at this width they
  // shared it above.
  single.clear_alerts();
  server.reply(kReportPath + "GetSalesSummary", single);
  auto* tab = showSummary(1300);
  EXPECT_EQ(tab->blockRows(), (QList<QStringList>{{"figures"}, {"curve", "payments"}, {"hours", "top"}}));
}

TEST_F(ReportPagesTest, AForcedFetchKeepsFiguresAndSelectionAScopeChangeShowsTheSpinner) {
  server.reply(kReportPath + "GetSalesSummary", summary());
  auto* tab = showSummary(1300);
  SeriesBars* bars = tab->chart()->bars();
  // Columns count from 0, so column 2 is the third day, labelled "3". The detail line therefore
  // starts with "3 · " and takes its "antes" amount from the previous series.
  QTest::mouseClick(bars, Qt::LeftButton, {}, bars->columnRect(2).center());
  EXPECT_EQ(bars->selected(), 2);
  EXPECT_TRUE(tab->chart()->topLine().startsWith("3 · "));
  EXPECT_TRUE(tab->chart()->topLine().contains("(antes "));

  // Holding the method leaves the call unanswered, which keeps the tab in its loading state long
  // enough to look at it: the old figures stay, faded, and no spinner replaces them.
  server.hold(kReportPath + "GetSalesSummary");
  tab->refresh();
  flushEvents();
  EXPECT_FALSE(tab->showsSpinner());
  EXPECT_TRUE(isFaded(tab->dashboard()));
  // The answer is set before the second refresh, so that the new call finds a reply and not the
  // hold.
  server.reply(kReportPath + "GetSalesSummary", summary());
  tab->refresh();
  ASSERT_TRUE(waitUntil([&] { return !tab->load().state().isLoading(); }));
  flushEvents();
  EXPECT_EQ(tab->chart()->bars()->selected(), 2);
  // Tapping the selected column again clears the detail line.
  bars = tab->chart()->bars();
  QTest::mouseClick(bars, Qt::LeftButton, {}, bars->columnRect(2).center());
  EXPECT_EQ(tab->chart()->topLine(), "EVOLUCIÓN");

  server.hold(kReportPath + "GetSalesSummary");
  // The count is taken before the scope changes, so the wait below can ask for one call more and
  // the last call is the one made for the new period.
  const auto calls = server.callsTo(kReportPath + "GetSalesSummary").size();
  // A new period makes the figures on screen answers to another question, so here the spinner
  // takes their place, unlike in the refresh above.
  scope->setPreset(SalesPeriodPreset::today);
  flushEvents();
  EXPECT_TRUE(tab->showsSpinner());
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kReportPath + "GetSalesSummary").size() == calls + 1; }));
  const auto request = server.callsTo(kReportPath + "GetSalesSummary").back().request<report::GetSalesSummaryRequest>();
  // Today comes from the fake clock, 13 November, and is compared with the day before. With the
  // real clock these dates would change from day to day.
  EXPECT_EQ(request.from(), "2026-11-13");
  EXPECT_EQ(request.compare_from(), "2026-11-12");
}

TEST_F(ReportPagesTest, SummaryFailureAndAlertsOpenTheirRoutes) {
  server.fail(kReportPath + "GetSalesSummary", grpc::StatusCode::UNAVAILABLE, "");
  // Built by hand because showSummary waits for a value, and this first fetch has to fail.
  auto* tab = new SalesSummaryTab(deps);
  windows.host(tab, 900, 700);
  ASSERT_TRUE(waitUntil([&] { return tab->errorView() != nullptr; }));
  auto* message = static_cast<ReportMessageView*>(tab->errorView());
  EXPECT_TRUE(message->text().startsWith("Sin conexión."));
  // The server has to answer before the button is pressed, since the retry sends its call with
  // whatever the method is set to at that moment.
  server.reply(kReportPath + "GetSalesSummary", summary());
  QTest::mouseClick(message->retryButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return tab->dashboard() != nullptr; }));
  flushEvents();
  auto* band = tab->dashboard()->findChild<SalesAlertsBand*>();
  ASSERT_TRUE(band);
  const auto rows = band->findChildren<SalesAlertRow*>("alertRow");
  ASSERT_EQ(rows.size(), 2);
  // Rows keep the order of the answer: the second alert is idle_stock, whose row leads to the
  // stock page.
  QTest::mouseClick(rows[1], Qt::LeftButton);
  EXPECT_EQ(pushed, QStringList{"/catalog/stock"});

  // A sales-only role may not open the stock: its rows are read, not followed (the router
  // would lead it home without a word).
  const ModulePermissions salesOnly = ModulePermissions::fromKeys({QStringLiteral("sales")});
  AppRouter router(
      [salesOnly] {
        RedirectInputs in;
        in.signedIn = true;
        in.enrolled = true;
        // This router shares the routes of the fixture's but asks the real permission rule, with
        // sales as the only module granted. The local name hides the fixture's router until the
        // end of the test.
        in.permissionRedirect = [salesOnly](const QString& pattern, const QString& location) {
          return permissionRedirect(salesOnly, pattern, location);
        };
        return in;
      },
      appRoutes(), QStringLiteral("/sales"));
  // The fixture leaves leadsTo unset, and the first tab followed its rows without it. It is set
  // before the second tab is built, because the tab gets deps in its constructor.
  deps.leadsTo = [&router](const QString& route) { return router.leadsTo(route); };
  auto* seller = new SalesSummaryTab(deps);
  windows.host(seller, 900, 700);
  ASSERT_TRUE(waitUntil([&] { return seller->dashboard() != nullptr; }));
  flushEvents();
  const auto sellerRows = seller->dashboard()->findChild<SalesAlertsBand*>()->findChildren<SalesAlertRow*>("alertRow");
  ASSERT_EQ(sellerRows.size(), 2);
  // The click on the first tab left its route in the list; without clearing it the check for no
  // pushes could not pass.
  pushed.clear();
  for (SalesAlertRow* row : sellerRows) {
    EXPECT_FALSE(row->property("link").toBool());
    EXPECT_NE(row->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(row, Qt::LeftButton);
  }
  EXPECT_TRUE(pushed.isEmpty()) << pushed.join(',').toStdString();
  // The same router does lead to a sales page, which shows that the stock rows were held back by
  // the role and not by a router that refuses everything.
  EXPECT_TRUE(router.leadsTo(QStringLiteral("/sales/customers")));
}

// A summary of 5,000 of everything draws what a shop owner reads at a glance: one alert
// row per kind with its repeats added up, the first ten stores and the rest summed in one
// line, five ways of paying and "Otros", the first 24 hours and the rest in one line, and
// a curve whose neighbouring points share a column, with the period's sum kept.
TEST_F(ReportPagesTest, ASummaryOfThousandsOfItemsDrawsEachBlockBounded) {
  constexpr int kMany = 5000;
  // Starting from the usual summary keeps the totals and the top products; only the lists cleared
  // below are filled again with 5,000 items each.
  auto flood = summary();
  flood.clear_series();
  flood.clear_previous_series();
  flood.clear_hours();
  flood.clear_payments();
  flood.clear_stores();
  flood.clear_alerts();
  for (int i = 0; i < kMany; ++i) {
    auto* point = flood.add_series();
    point->set_label(std::to_string(i));
    point->set_total_cents(100);
    flood.add_previous_series()->set_total_cents(100);
    auto* hour = flood.add_hours();
    // Hours repeat from 0 to 23, so the server sends far more rows than a day has and the chart
    // has to cut the list itself.
    hour->set_hour(i % 24);
    hour->set_total_cents(100);
    auto* pay = flood.add_payments();
    pay->set_label("Medio " + std::to_string(i));
    pay->set_amount_cents(100);
    auto* store = flood.add_stores();
    store->set_store_name("Sucursal " + std::to_string(i));
    store->set_total_cents(100);
    auto* alert = flood.add_alerts();
    // Even positions are idle stock and odd ones missing cost, with a count of 1 each. Added up by
    // kind that makes two rows of 2,500, the number the tooltip shows.
    alert->set_kind(i % 2 == 0 ? "idle_stock" : "missing_cost");
    alert->set_count(1);
  }
  server.reply(kReportPath + "GetSalesSummary", flood);
  auto* tab = showSummary(1300);
  QWidget* dashboard = tab->dashboard();
  ASSERT_TRUE(dashboard);
  // One widget for each item of a single list would already pass this limit more than three times
  // over.
  EXPECT_LT(dashboard->findChildren<QWidget*>().size(), 1500);

  const auto rows = dashboard->findChild<SalesAlertsBand*>()->findChildren<SalesAlertRow*>("alertRow");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]->toolTip(), "2.500 productos con stock no se vendieron en el período");

  const auto texts = [&](QWidget* within) {
    QStringList out;
    for (auto* l : within->findChildren<QLabel*>()) out << l->text();
    return out;
  };
  auto* stores = dashboard->findChild<StoresTable*>();
  ASSERT_TRUE(stores);
  // Names count from 0, so "Sucursal 9" is the tenth store and the last one listed. The other
  // 5,000 - 10 = 4,990 go into one line, at 100 cents each.
  EXPECT_TRUE(texts(stores).contains("Sucursal 9"));
  EXPECT_FALSE(texts(stores).contains("Sucursal 10"));
  EXPECT_TRUE(texts(stores).contains("y 4.990 sucursales más"));
  EXPECT_TRUE(texts(stores).contains(formatCLP(4990 * 100)));

  auto* payments = dashboard->findChild<PaymentMixCard*>();
  ASSERT_TRUE(payments);
  // Five ways of paying and the joined rest make six weights in the bar; the rest stands for 5,000
  // - 5 = 4,995.
  EXPECT_EQ(payments->bar()->weights().size(), 6);
  EXPECT_TRUE(texts(payments).contains("Otros (4.995)"));

  auto* hours = dashboard->findChild<HourProfileChart*>();
  ASSERT_TRUE(hours);
  // The first 24 entries are drawn, which leaves 5,000 - 24 = 4,976 for the closing line.
  EXPECT_TRUE(texts(hours).contains("y 4.976 más"));

  SeriesBars* bars = tab->chart()->bars();
  EXPECT_LE(bars->columnCount(), SalesSeriesChart::kMaxColumns);
  QTest::mouseClick(bars, Qt::LeftButton, {}, bars->columnRect(0).center());
  // The first column joins points 0 to 13, fourteen of them. At that size 5,000 points take 358
  // columns, the last one only partly filled.
  EXPECT_TRUE(tab->chart()->topLine().startsWith("0 – 13 · ")) << tab->chart()->topLine().toStdString();

  // Resized again and again (as a window manager does), the curve keeps its height: its
  // scroll area once grew by a scroll bar's height on every resize, into a tall blank card.
  QWidget* window = tab->window();
  const int chartHeight = tab->chart()->height();
  // The widths alternate and end on 1300, the width at which the height was measured, so any
  // difference comes from the repeated resizing and not from another layout.
  for (const int width : {1290, 1300, 1290, 1300, 1290, 1300}) {
    window->resize(width, 900);
    flushEvents();
  }
  EXPECT_EQ(tab->chart()->height(), chartHeight);
  EXPECT_EQ(bars->height(), bars->sizeHint().height());
}

TEST_F(ReportPagesTest, SaleDetailOpensAsDialogOrSheetByWidth) {
  report::SaleDetailResponse detail;
  *detail.mutable_summary() = saleItem("s1", "2026-11-13T14:05:00Z", 2000);
  // The line has no product name and the sale has no cashier, so the sheet has to fill both with
  // its own words, which are checked below.
  auto* line = detail.add_lines();
  line->set_gross_cents(0);
  line->set_line_total_cents(2000);
  line->set_quantity(3);
  server.reply(kReportPath + "GetSaleDetail", detail);
  // The two sides of the limit: 900 is the widest window that gets a sheet and 901 the narrowest
  // that gets a dialog.
  for (const int width : {900, 901}) {
    SCOPED_TRACE(width);
    // No page is hosted, only a bare window for the overlay to open over, so the detail is tested
    // apart from the sales list.
    QWidget* window = windows.host(nullptr, width, 700);
    ModalOverlay* shown = openSaleDetail(window, deps, "s1");
    // Both casts are checked at each width, so an overlay that is neither kind fails as well as
    // one of the wrong kind.
    EXPECT_EQ(qobject_cast<AppDialog*>(shown) != nullptr, width > 900);
    EXPECT_EQ(qobject_cast<BottomSheet*>(shown) != nullptr, width <= 900);
    auto* sheet = shown->findChild<SaleDetailSheet*>();
    ASSERT_TRUE(waitUntil([&] { return sheet->isLoaded(); }));
    const QStringList texts = sheet->texts();
    EXPECT_TRUE(texts.contains("Ítem eliminado"));
    EXPECT_TRUE(texts.contains(formatCLP(2000)));  // the line total, as gross is 0
    EXPECT_FALSE(texts.contains("Exento"));
    EXPECT_TRUE(texts.join("|").contains("cajero no registrado"));
    // Dismissed within the round, so the sheet of the first width is not still open when the
    // dialog of the second is shown.
    shown->dismiss();
    flushEvents();
  }
}

TEST_F(ReportPagesTest, SalesListSaysWhatTheServerCannotShow) {
  report::ListSalesResponse none;
  server.reply(kReportPath + "ListSales", none);
  auto* tab = new SalesListTab(deps);
  windows.host(tab, 900, 700);
  ASSERT_TRUE(waitUntil([&] { return tab->list().state().kind == SalesListState::Kind::loaded; }));
  flushEvents();
  // The scope has not been touched, so the text names the period a new scope starts with.
  EXPECT_EQ(tab->messageText(), "No hubo ventas en este mes.");
  auto* empty = tab->findChild<ReportMessageView*>();
  ASSERT_TRUE(empty);
  QStringList texts;
  for (auto* l : empty->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains("Las ventas que aún no se suben al servidor no aparecen en los reportes."));

  // The server still answers with nothing, but now a filter is on. The message must blame the
  // filters, since the period itself may well have sales.
  QTest::mouseClick(tab->discountChip(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return tab->list().state().onlyDiscounted; }));
  flushEvents();
  EXPECT_EQ(tab->messageText(), "Ninguna venta calza con los filtros.");
  EXPECT_TRUE(tab->discountChip()->isChecked());

  // 50 of 120 sales: the header counts both and the next page waits behind "Cargar más".
  report::ListSalesResponse page;
  for (int i = 0; i < 50; ++i) *page.add_sales() = saleItem("s" + std::to_string(i), "2026-11-13T14:00:00Z", 100);
  page.set_total(120);
  server.reply(kReportPath + "ListSales", page);
  // The search waits 350 ms of the fake clock before it asks.
  QTest::keyClicks(tab->searchField(), "15");
  flushEvents();
  // Counted after the keys have been handled. At 349 ms no call may have gone out, and the one
  // millisecond that follows completes the 350 and sends it, so both sides of the limit are
  // checked.
  const auto before = server.callsTo(kReportPath + "ListSales").size();
  clock->advance(349);
  flushEvents();
  EXPECT_EQ(server.callsTo(kReportPath + "ListSales").size(), before);
  clock->advance(1);
  // The list was empty until now, so 50 sales can only come from the answer to the search.
  ASSERT_TRUE(waitUntil([&] { return tab->list().state().sales.size() == 50; }));
  flushEvents();
  EXPECT_EQ(server.callsTo(kReportPath + "ListSales").back().request<report::ListSalesRequest>().search(), "15");
  EXPECT_EQ(tab->headerText(), "50 de 120 ventas");
  // The page's rows are built a few per turn of the event loop.
  ASSERT_TRUE(waitUntil([&] { return tab->cards().size() == 50; }));
  // The items made by saleItem carry no sii_status, and the card shows that as still to be sent.
  EXPECT_EQ(tab->cards()[0]->chipText(), "por enviar");
}

// A server that answers each page of 50 with 2,000 sales: the list grows by the 50 it
// asked for, so ten presses of "Cargar más" hold 550 sales and their rows, and the rows
// already on screen stay the same widgets while pages are added and when the first page
// comes back the same on a refresh.
TEST_F(ReportPagesTest, SalesListGrowsAPageAtATimeAndKeepsTheRowsOnScreen) {
  report::ListSalesResponse flood;
  // This one answer serves each page, so the same ids come back on page after page. The counts
  // below hold only if the list keeps repeated ids as separate rows.
  for (int i = 0; i < 2000; ++i) *flood.add_sales() = saleItem("s" + std::to_string(i), "2026-11-13T14:00:00Z", 100);
  flood.set_total(100000);
  server.reply(kReportPath + "ListSales", flood);
  auto* tab = new SalesListTab(deps);
  windows.host(tab, 900, 700);
  ASSERT_TRUE(waitUntil([&] { return tab->cards().size() == 50 && tab->loadMoreButton(); }));
  // A QPointer turns null when its widget is deleted, so it tells whether the first row lived on
  // or was replaced by an equal one.
  const QPointer<SaleCard> first = tab->cards().at(0);
  // Page 1 is already there, so pages 2 to 11 are ten presses and the list ends at 11 × 50 = 550.
  for (int page = 2; page <= 11; ++page) {
    ASSERT_TRUE(waitUntil([&] { return tab->loadMoreButton() && tab->loadMoreButton()->isVisible(); })) << page;
    tab->loadMoreButton()->click();
    // The sales arrive before their rows are all built. Waiting for the data, the end of loading
    // and the last row together keeps the next press from landing in a half-built list.
    ASSERT_TRUE(waitUntil([&] {
      return tab->list().state().sales.size() == 50 * page && !tab->list().state().loadingMore &&
             tab->results()->builtRows() == tab->results()->rowCount();
    })) << page;
  }
  flushEvents();
  EXPECT_EQ(tab->headerText(), "550 de 100.000 ventas");
  EXPECT_EQ(tab->cards().size(), 550);
  EXPECT_EQ(tab->results()->rowCount(), 551) << "the sales and the row of the next page";
  EXPECT_TRUE(first) << "the first row was built once";

  // The server's answer has not changed, so the first page comes back equal and its 50 rows can
  // stay, while those of pages 2 to 11 go.
  tab->refresh();
  ASSERT_TRUE(waitUntil([&] { return !tab->list().state().reloading; }));
  flushEvents();
  EXPECT_EQ(tab->cards().size(), 50) << "a refresh starts again at the first page";
  EXPECT_TRUE(first) << "the same first page answered again builds none of its rows anew";
}

TEST_F(ReportPagesTest, RankingByMarginAndRefreshFetchesBothLists) {
  report::ListProductSalesResponse ranking;
  ranking.set_period_total_cents(100000);
  ranking.set_total(3);
  // Each product sells 8,000 cents. The first loses 800 of them, the -10% checked below, the
  // second loses 100, and the third has no cost and so no margin to rank.
  for (const auto& [id, margin, cost] : {std::tuple{"p1", -800, true}, std::tuple{"p2", -100, true},
                                         std::tuple{"p3", 0, false}}) {
    auto* p = ranking.add_products();
    p->set_product_id(id);
    p->set_name(id);
    p->set_total_cents(8000);
    p->set_margin_cents(margin);
    p->set_has_cost(cost);
    p->set_units(2.5);
  }
  ranking.set_without_cost(1);
  server.reply(kReportPath + "ListProductSales", ranking);
  report::ListUnsoldProductsResponse unsold;
  unsold.set_total(1);
  auto* u = unsold.add_products();
  u->set_name("Vela");
  u->set_stock(3);
  server.reply(kReportPath + "ListUnsoldProducts", unsold);

  auto* tab = new TopProductsTab(deps);
  windows.host(tab, 900, 700);
  ASSERT_TRUE(waitUntil([&] { return tab->rows().size() == 3; }));
  // The third chip sorts by margin. Opening the tab made the first ranking call, so the new order
  // is the second.
  QTest::mouseClick(tab->sortChips()[2], Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    return server.callsTo(kReportPath + "ListProductSales").size() == 2 && !tab->ranking().state().isLoading();
  }));
  flushEvents();
  EXPECT_EQ(server.callsTo(kReportPath + "ListProductSales").back().request<report::ListProductSalesRequest>().sort_by(),
            "margin");
  // Rows are read again after the new answer. They stand in the server's order: p1 stays ahead of
  // p2 although it loses more, so the tab does no sorting of its own.
  const auto rows = tab->rows();
  ASSERT_EQ(rows.size(), 3);
  for (auto* row : rows) EXPECT_EQ(row->barFraction(), 0);  // every margin negative: no leader
  EXPECT_EQ(rows[0]->mainText(), "pierde " + formatCLP(800));
  EXPECT_EQ(rows[0]->mainColor(), AppTheme::of(tab).colors.error);
  EXPECT_EQ(rows[0]->captionText(), "-10% del precio");
  EXPECT_EQ(rows[2]->mainText(), "sin costo");
  EXPECT_TRUE(rows[2]->captionText().isEmpty());
  EXPECT_TRUE(tab->noteText().startsWith("1 productos sin costo declarado quedan al final"));
  QTest::mouseClick(rows[1], Qt::LeftButton);
  EXPECT_EQ(pushed, QStringList{"/catalog/p2"});

  auto* section = tab->unsoldSection();
  ASSERT_TRUE(section);
  // The unsold product was sent with stock but without a cost, so the section can count it but has
  // no value to show.
  EXPECT_EQ(section->titleText(), "Stock detenido sin valorizar");
  EXPECT_EQ(section->headlineText(), "1 producto con stock, sin vender · ninguno tiene costo declarado");

  // Both counts are taken just before the refresh, so one more call to each method shows that a
  // single refresh reaches the ranking and the unsold list.
  const auto rankingCalls = server.callsTo(kReportPath + "ListProductSales").size();
  const auto unsoldCalls = server.callsTo(kReportPath + "ListUnsoldProducts").size();
  tab->refresh();
  ASSERT_TRUE(waitUntil([&] {
    return server.callsTo(kReportPath + "ListProductSales").size() == rankingCalls + 1 &&
           server.callsTo(kReportPath + "ListUnsoldProducts").size() == unsoldCalls + 1;
  }));
}

TEST_F(ReportPagesTest, CashSessionsHeadlineCardsAndDetail) {
  report::ListCashSessionsResponse answer;
  // Three sessions are counted but only two are sent as cards: the one closed without a count
  // appears in the totals alone. The headline therefore has to use the server's counts and not add
  // up the cards.
  answer.set_total(3);
  answer.set_counted_count(1);
  answer.set_short_count(1);
  answer.set_short_total_cents(150000);  // the server's sign does not matter: a shortage
  answer.set_difference_total_cents(-150000);
  answer.set_open_count(1);
  answer.set_uncounted_count(1);
  auto* open = answer.add_sessions();
  open->set_store_name("Centro");
  open->set_device_name("Caja 1");
  open->set_status("open");
  // Exactly 24 hours before the fake clock. The detail opened below already says more than a day,
  // so the limit itself counts as passed.
  open->set_opened_at(toServerTime(clock->now().addSecs(-24 * 3600)).toStdString());
  auto* shortOne = answer.add_sessions();
  shortOne->set_store_name("Centro");
  shortOne->set_status("closed");
  shortOne->set_has_count(true);
  shortOne->set_difference_cents(-150000);
  shortOne->set_cashier_name("Ana");
  shortOne->set_closed_by_name("Ana");
  shortOne->set_opened_at(toServerTime(clock->now().addSecs(-5 * 3600)).toStdString());
  shortOne->set_closed_at(toServerTime(clock->now().addSecs(-3600)).toStdString());
  server.reply(kReportPath + "ListCashSessions", answer);
  auto* tab = new CashSessionsTab(deps);
  windows.host(tab, 1000, 700);
  ASSERT_TRUE(waitUntil([&] { return tab->cards().size() == 2; }));
  auto* headline = tab->headline();
  EXPECT_EQ(headline->tone(), CashSessionsHeadline::Tone::error);
  const QStringList head = headline->texts();
  EXPECT_TRUE(head.contains("1 cierre contado"));
  // Amounts below zero carry the typographic minus sign U+2212, not a hyphen, so the text has to
  // be built with it to match.
  EXPECT_TRUE(head.contains("\u2212" + formatCLP(150000)));
  // No session had money over, so the headline shows a dash and "ningún cierre" in that place
  // instead of an amount of zero.
  EXPECT_TRUE(head.contains("—"));
  EXPECT_TRUE(head.contains("ningún cierre"));
  EXPECT_TRUE(head.contains("Neto \u2212" + formatCLP(150000)));
  EXPECT_TRUE(head.join("|").contains("1 caja sigue abierta"));
  EXPECT_TRUE(head.join("|").contains("1 se cerró sin contar (fuera del acumulado)"));
  EXPECT_TRUE(tab->cards()[0]->texts().join("|").contains(" · sin cerrar"));
  EXPECT_TRUE(tab->cards()[1]->texts().contains("\u2212" + formatCLP(150000)));

  QTest::mouseClick(tab->cards()[0], Qt::LeftButton);
  auto* detail = overlay("cashSessionDetail");
  // The window is 1000 wide, so a dialog is expected. The cast gives null for a missing overlay
  // too, and either case stops the test here.
  ASSERT_TRUE(qobject_cast<AppDialog*>(detail));
  QStringList texts;
  for (auto* l : detail->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.join("|").contains("Lleva más de un día sin cerrarse."));
  // The first detail has to be gone before the next card is tapped: both carry the same object
  // name, and overlay takes the first it finds.
  detail->dismiss();
  flushEvents();
  QTest::mouseClick(tab->cards()[1], Qt::LeftButton);
  detail = overlay("cashSessionDetail");
  texts.clear();
  for (auto* l : detail->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains("Abrió Ana"));  // closed by the same cashier: no " · Cerró "

  // A failure that is not a report refusal has the tab's own text.
  report::ListCashSessionsResponse broken;
  // The call itself succeeds, but "ayer" cannot be read as a time, so the failure arises while the
  // client reads the answer and not from a server status.
  broken.add_sessions()->set_opened_at("ayer");
  server.reply(kReportPath + "ListCashSessions", broken);
  detail->dismiss();
  tab->refresh();
  ASSERT_TRUE(waitUntil([&] { return !tab->messageText().isEmpty(); }));
  EXPECT_EQ(tab->messageText(), "No se pudieron cargar las cajas.");
}

TEST_F(ReportPagesTest, PageTabsStorePickerAndRefresh) {
  // Dividers stand only between tabs: four tabs over 400 leave three, at each 100. One tab has
  // nothing to divide, and a width of 0 has no place to draw.
  EXPECT_EQ(tabDividerOffsets(4, 400), (QList<double>{100, 200, 300}));
  EXPECT_TRUE(tabDividerOffsets(1, 400).isEmpty());
  EXPECT_TRUE(tabDividerOffsets(4, 0).isEmpty());

  server.reply(kReportPath + "GetSalesSummary", summary());
  server.reply(kReportPath + "ListProductSales", report::ListProductSalesResponse{});
  server.reply(kReportPath + "ListUnsoldProducts", report::ListUnsoldProductsResponse{});
  store::GetStoresByOrgResponse stores;
  for (const auto& [id, name] : {std::pair{"st1", "Centro"}, std::pair{"st2", "Aeropuerto"}}) {
    auto* s = stores.add_stores();
    s->set_id(id);
    s->set_name(name);
  }
  server.reply("/store.StoreService/GetStoresByOrg", stores);
  auto* page = new SalesPage(deps, *router,
                             std::make_shared<StoreGrpcDatasource>(std::make_shared<ApiClients>(server.channel(), InterceptorList{})));
  windows.host(page, 1024, 700);
  // The picker appears only after the stores have arrived and there is more than one to choose
  // from.
  ASSERT_TRUE(waitUntil([&] { return page->storePicker()->isVisible(); }));
  EXPECT_EQ(page->storePicker()->selectedName(), "Todas");
  // An id that is not among the stores reads as "Todas" and not as an empty name, as can happen
  // when a store no longer exists.
  scope->setStore("gone");
  EXPECT_EQ(page->storePicker()->selectedName(), "Todas");
  scope->setStore("st2");
  EXPECT_EQ(page->storePicker()->selectedName(), "Aeropuerto");
  EXPECT_EQ(page->scopeBar()->customChip()->text(), "Personalizado");
  // Until now a preset was in use and the chip carried only its label. A custom range replaces the
  // label with its dates, naming the month once when both ends share it.
  scope->setCustom(QDate(2026, 6, 3), QDate(2026, 6, 5));
  EXPECT_EQ(page->scopeBar()->customChip()->text(), "3–5 jun");

  page->tabBar()->setCurrentIndex(2);
  ASSERT_TRUE(qobject_cast<TopProductsTab*>(page->currentTab()));
  auto* ranking = static_cast<TopProductsTab*>(page->currentTab());
  // Both first fetches must be over before the calls are counted; a late one would otherwise pass
  // for the work of the refresh button.
  ASSERT_TRUE(waitUntil([&] { return !ranking->ranking().state().isLoading() && !ranking->unsold().state().isLoading(); }));
  const auto rankingCalls = server.callsTo(kReportPath + "ListProductSales").size();
  const auto unsoldCalls = server.callsTo(kReportPath + "ListUnsoldProducts").size();
  const auto summaryCalls = server.callsTo(kReportPath + "GetSalesSummary").size();
  QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    return server.callsTo(kReportPath + "ListProductSales").size() == rankingCalls + 1 &&
           server.callsTo(kReportPath + "ListUnsoldProducts").size() == unsoldCalls + 1;
  }));
  // The summary was hidden when refresh was pressed. Counted from before the press, one more
  // summary call is expected once its tab is shown again.
  page->tabBar()->setCurrentIndex(0);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kReportPath + "GetSalesSummary").size() == summaryCalls + 1; }));

  // One store: no picker.
  stores.mutable_stores()->RemoveLast();
  server.reply("/store.StoreService/GetStoresByOrg", stores);
  // Signing in to another organisation makes the page ask for its stores again, so the shorter
  // answer is set first. The store chosen before belonged to the old organisation, and the scope
  // drops it.
  signIn("o2");
  ASSERT_TRUE(waitUntil([&] { return page->storePicker()->stores().size() == 1; }));
  EXPECT_FALSE(page->storePicker()->isVisible());
  EXPECT_TRUE(scope->state().storeId.isEmpty());
}

// An organisation answering with thousands of stores: the chip's menu is built when it
// opens, lists the first stores on one line each and counts the rest.
TEST_F(ReportPagesTest, TheStoreMenuListsTheFirstStoresAndCountsTheRest) {
  server.reply(kReportPath + "GetSalesSummary", summary());
  store::GetStoresByOrgResponse stores;
  for (int i = 0; i < 3000; ++i) {
    auto* s = stores.add_stores();
    s->set_id("st" + std::to_string(i));
    // The first name holds a line break, which would spread a menu entry over two lines; the entry
    // is expected to show a space in its place.
    s->set_name(i == 0 ? std::string("Centro\nSegunda línea") : "Tienda " + std::to_string(i));
  }
  server.reply("/store.StoreService/GetStoresByOrg", stores);
  auto* page = new SalesPage(deps, *router,
                             std::make_shared<StoreGrpcDatasource>(std::make_shared<ApiClients>(server.channel(), InterceptorList{})));
  windows.host(page, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return page->storePicker()->isVisible(); }));
  QMenu* menu = page->storePicker()->button()->menu();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->actions().isEmpty()) << "nothing is built before the menu opens";
  // popup returns at once, whereas exec would run its own event loop and hold the test until the
  // menu closed.
  menu->popup(page->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
  const QList<QAction*> items = menu->actions();
  // One entry for all stores, then those listed, then the line with the rest. As 2,950 of 3,000
  // are left over, 50 are listed and the menu has 52 entries.
  ASSERT_EQ(items.size(), 1 + SalesStorePicker::kMostStoresListed + 1);
  EXPECT_EQ(items.at(1)->text(), "Centro Segunda línea");
  EXPECT_EQ(items.last()->text(), "y 2.950 tiendas más");
  EXPECT_FALSE(items.last()->isEnabled());
  // Entry 0 stands for all stores, so entry 2 is the second store, whose id is "st1".
  items.at(2)->trigger();
  EXPECT_EQ(scope->state().storeId, "st1");
  menu->close();
}

// A change of theme draws the page again from what it has: the shown tab's cards and the
// bar's buttons take the new colours, and nothing is fetched again.
TEST_F(ReportPagesTest, AThemeChangeDrawsTheShownTabAgainWithoutFetching) {
  server.reply(kReportPath + "GetSalesSummary", summary());
  auto* page = new SalesPage(deps, *router,
                             std::make_shared<StoreGrpcDatasource>(std::make_shared<ApiClients>(server.channel(), InterceptorList{})));
  windows.host(page, 1024, 700);
  // Looked up at each use, because drawing the page again may replace the band and a kept pointer
  // would then be dead.
  const auto band = [&] { return page->findChild<QFrame*>(QStringLiteral("alertsBand")); };
  ASSERT_TRUE(waitUntil([&] { return band() != nullptr; }));
  flushEvents();
  const QImage lightIcon = page->refreshButton()->icon().pixmap(22).toImage();
  const auto calls = server.callsTo(kReportPath + "GetSalesSummary").size();
  const QString darkSurface = AppTheme::dark().colors.surface.name();
  // Makes sure the light band does not already contain the dark surface colour; if it did, the
  // wait below would pass without any change.
  ASSERT_FALSE(band()->styleSheet().contains(darkSurface));

  applyAppTheme(AppTheme::dark());
  // The band can be missing for a moment while the page is drawn again, so it is checked for null
  // before its style is read.
  ASSERT_TRUE(waitUntil([&] { return band() && band()->styleSheet().contains(darkSurface); }));
  EXPECT_NE(page->refreshButton()->icon().pixmap(22).toImage(), lightIcon);
  // Events are run once more before counting, so that a fetch queued by the change of theme would
  // have its chance to start.
  flushEvents();
  EXPECT_EQ(server.callsTo(kReportPath + "GetSalesSummary").size(), calls);
}

// Pictures of the dashboard with data, light and dark, at both window sizes.
TEST_F(ReportPagesTest, Screenshots) {
  const QString folder = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/report-screens");
  QDir().mkpath(folder);
  server.reply(kReportPath + "GetSalesSummary", summary());
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      // No source of stores is given, so the page is built without a store picker to fill and the
      // pictures need only the summary answer.
      auto* page = new SalesPage(deps, *router, nullptr);
      QWidget* window = windows.host(page, size.width(), size.height());
      auto* tab = static_cast<SalesSummaryTab*>(page->currentTab());
      ASSERT_TRUE(waitUntil([&] { return tab->dashboard() != nullptr; }));
      flushEvents();
      const QString suffix =
          QStringLiteral("-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
      // Only the saving is checked. The pictures are not compared with earlier ones, so a change
      // of looks does not fail the test.
      EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/summary") + suffix));
      windows.clear();
      flushEvents();
    }
  }
}

// The other three tabs with data, light and dark, for a look by eye.
TEST_F(ReportPagesTest, TabScreenshots) {
  const QString folder = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/report-screens");
  QDir().mkpath(folder);
  server.reply(kReportPath + "GetSalesSummary", summary());
  report::ListSalesResponse sales;
  const char* times[] = {"2026-11-13T18:05:00Z", "2026-11-13T16:40:00Z", "2026-11-12T21:10:00Z", "2026-11-12T15:02:00Z"};
  for (int i = 0; i < 4; ++i) {
    auto* s = sales.add_sales();
    *s = saleItem("s" + std::to_string(i), times[i], 1290000 + i * 350000);
    s->set_item_count(i + 1);
    s->add_payment_methods(i % 2 ? "Débito" : "Efectivo");
    s->set_cashier_name("Ana");
    s->set_store_name("Centro");
    // The four sales differ on purpose, so that one picture holds several kinds of card: one with
    // a status of OK, one with a customer and a discount, one with code 33 and one with folio 0.
    s->set_sii_status(i == 0 ? "OK" : "");
    s->set_folio(i == 3 ? 0 : 1520 + i);
    s->set_dte_code(i == 2 ? 33 : 39);
    if (i == 1) {
      s->set_customer_name("Comercial Los Aromos");
      s->set_customer_rut("76.123.456-7");
      s->set_manual_discount_cents(50000);
    }
  }
  sales.set_total(4);
  sales.set_total_cents(6560000);
  server.reply(kReportPath + "ListSales", sales);
  report::ListProductSalesResponse ranking = [] {
    report::ListProductSalesResponse r;
    r.set_period_total_cents(15000000);
    r.set_total(3);
    // The tuples in a braced list must all have one type, which is why the units are written 12.0:
    // a plain 12 would make that tuple hold an int and the loop would not compile.
    for (const auto& [id, name, units, total, margin, cost] :
         {std::tuple{"p1", "Pan amasado", 54.5, 2180000, 650000, true},
          std::tuple{"p2", "Café de grano 250 g", 12.0, 1560000, -20000, true},
          std::tuple{"p3", "Queso mantecoso", 8.25, 990000, 0, false}}) {
      auto* p = r.add_products();
      p->set_product_id(id);
      p->set_name(name);
      p->set_sku("SKU-" + std::string(id));
      p->set_units(units);
      p->set_total_cents(total);
      p->set_margin_cents(margin);
      p->set_has_cost(cost);
    }
    r.set_without_cost(1);
    return r;
  }();
  server.reply(kReportPath + "ListProductSales", ranking);
  report::ListUnsoldProductsResponse unsold;
  unsold.set_total(2);
  unsold.set_stock_value_cents(4500000);
  // The two stock values, 3,000,000 and 1,500,000, add up to the 4,500,000 set as the total above.
  for (const auto& [name, stock, value] : {std::tuple{"Vela aromática", 12, 3000000}, std::tuple{"Té verde", 8, 1500000}}) {
    auto* u = unsold.add_products();
    u->set_name(name);
    u->set_stock(stock);
    u->set_cost_cents(100);
    u->set_stock_value_cents(value);
  }
  server.reply(kReportPath + "ListUnsoldProducts", unsold);
  report::ListCashSessionsResponse cash;
  cash.set_total(2);
  cash.set_counted_count(1);
  cash.set_over_count(1);
  cash.set_over_total_cents(250000);
  cash.set_difference_total_cents(250000);
  cash.set_open_count(1);
  auto* open = cash.add_sessions();
  open->set_store_name("Centro");
  open->set_device_name("Caja 1");
  open->set_status("open");
  open->set_cashier_name("Ana");
  open->set_opened_at(toServerTime(clock->now().addSecs(-3 * 3600)).toStdString());
  open->set_sale_count(12);
  open->set_sales_total_cents(4300000);
  auto* closed = cash.add_sessions();
  closed->set_store_name("Centro");
  closed->set_device_name("Caja 2");
  closed->set_status("closed");
  closed->set_has_count(true);
  closed->set_difference_cents(250000);
  closed->set_cashier_name("Luis");
  // From 26 to 17 hours before the clock's 10:00 makes a session of nine hours on the day before,
  // from 08:00 to 17:00.
  closed->set_opened_at(toServerTime(clock->now().addSecs(-26 * 3600)).toStdString());
  closed->set_closed_at(toServerTime(clock->now().addSecs(-17 * 3600)).toStdString());
  closed->set_sale_count(1);
  closed->set_sales_total_cents(990000);
  server.reply(kReportPath + "ListCashSessions", cash);
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    auto* page = new SalesPage(deps, *router, nullptr);
    QWidget* window = windows.host(page, 1024, 700);
    for (const int tab : {1, 2, 3}) {
      page->tabBar()->setCurrentIndex(tab);
      // An idle server alone is not enough, since the tab must also have built its scroll area.
      // The wait ends after 3 seconds and its result is not asserted, so the picture is taken
      // either way.
      waitUntil([&] { return server.openCalls().empty() && page->currentTab()->findChild<QScrollArea*>(); }, 3000);
      flushEvents();
      if (auto* ranking = qobject_cast<TopProductsTab*>(page->currentTab())) {
        // The section is toggled so that the picture shows its other state; it is null when the
        // tab has no unsold products to show.
        if (auto* section = ranking->unsoldSection()) section->toggle();
        flushEvents();
      }
      // The index of the tab picks the file name. Entry 0 is empty because the summary tab has its
      // own pictures in the test above.
      const QString name = QStringList{"", "ventas", "ranking", "cajas"}[tab];
      EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/%1-%2.png").arg(name, dark ? "dark" : "light")));
    }
    windows.clear();
    flushEvents();
  }
}

}  // namespace
}  // namespace morvia::test
