// The stock overview and the movements page of an enrolled terminal as real widgets:
// the counter filter taken from the route, a counter tapped twice, the debounced search,
// the movement filters, the adjustment form, and a terminal without a store; the server
// is the loopback test server.
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/session/api_clients.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_calendar.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/page_skeleton.h"
#include "core/widgets/paged_rows.h"
#include "core/widgets/picker_fields.h"
#include "core/widgets/search_sheets.h"
#include "core/widgets/search_text_field.h"
#include "domain/lookup_sources.h"
#include "platform/ready_future.h"
#include "core/widgets/elided_text.h"
#include "core/widgets/server_text.h"
#include "core/widgets/snack_bar.h"
#include "domain/catalog_entities.h"
#include "features/stock/data/stock_grpc_datasource.h"
#include "features/stock/presentation/pages/stock_counts_page.h"
#include "features/stock/presentation/pages/stock_movements_page.h"
#include "features/stock/presentation/pages/stock_page.h"
#include "features/stock/presentation/widgets/adjustment_form.h"
#include "features/stock/presentation/providers/stock_lists.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "grpc/grpc_test_server.h"
#include "proto/stock.pb.h"
#include "screens/screen_capture.h"
#include "screens/test_windows.h"
#include "terminal/terminal_scope_fixture.h"
#include "test_helpers.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

namespace morvia::test {
namespace {

const std::string kList = "/stock.StockService/ListStock";

// Each test runs a real page against a loopback server. SetUp scripts the answers, a test may
// replace them with another server.reply, then it calls enrol() if it wants a store, and last it
// opens the page. The checks read both sides: the widgets found by object name, and the requests
// the server recorded.
class StockOverviewTest : public TerminalScopeFixture {
 protected:
  // The base goes first because scope, which the next lines override, belongs to it. Enrolment is
  // left out on purpose: a terminal without a store is one of the cases, so each test calls
  // enrol() itself.
  void SetUp() override {
    TerminalScopeFixture::SetUp();
    applyAppTheme(AppTheme::light());
    // The data source is the real one on the test server's channel, with an empty interceptor
    // list, so the requests the tests decode are those the production code encodes.
    scope.overrideValue(stockGrpcDatasourceProvider,
                        std::make_shared<StockGrpcDatasource>(std::make_shared<ApiClients>(server.channel(), InterceptorList{})));
    // The router's inputs are fixed: signed in, enrolled and with no permission redirect, even in
    // tests that never call enrol(). Whether a page has a store therefore depends on the scope and
    // not on the router.
    router = std::make_unique<AppRouter>(
        [] {
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
          return in;
        },
        appRoutes(), QStringLiteral("/catalog/stock"));
    // These are the default answers. A test that needs others calls server.reply again with the
    // same method name before it opens its page, and the later answer is the one served.
    stock::StockStatsResponse stats;
    stats.set_in_stock(12);
    stats.set_low_stock(3);
    stats.set_out_of_stock(1);
    server.reply("/stock.StockService/GetStockStats", stats);
    stock::ListStockResponse list;
    auto* item = list.add_items();
    item->set_product_id("p1");
    item->set_product_name("Harina");
    item->set_product_sku("HAR-1");
    // Four in stock against a threshold of five makes this a low level. The five is what the tile
    // later reads as "mín 5".
    item->set_stock(4);
    item->set_low_stock_threshold(5);
    auto* at = item->add_location_stocks();
    at->set_location_code("BOD");
    at->set_stock(4);
    server.reply(kList, list);
  }
  void TearDown() override {
    // The pages were built on scope and the router, so they are closed before the base fixture
    // takes its own part down.
    windows.clear();
    TerminalScopeFixture::TearDown();
  }

  // The page is handed to windows, which TearDown clears; the returned pointer is for looking into
  // it and is not the test's to delete. Tests that want a store call enrol() before this.
  StockPage* open(const QString& filter) {
    auto* page = new StockPage(scope, *router, filter);
    windows.host(page, 1024, 700);
    return page;
  }
  // Gives one entry for each list request, in the order the server recorded them, with an empty
  // string where no filter was sent. Comparing the whole vector therefore checks the number of
  // calls as well as their filters.
  std::vector<std::string> filtersSent() const {
    std::vector<std::string> out;
    for (const auto& c : server.callsTo(kList)) out.push_back(c.request<stock::ListStockRequest>().stock_filter());
    return out;
  }
  // The device record turns up some time after the terminal and the user are set, so this waits
  // for it; a page opened earlier could still find no store. A failed ASSERT here leaves only this
  // helper, and the calling test carries on. The "st1" given here is the store id the requests are
  // later checked for.
  void enrol() {
    enrolTerminal("dev-1", "st1");
    signInUser("org-1", "u1", "Ana");
    ASSERT_TRUE(waitUntil([&] { return scope.read(deviceInfoProvider)->record().has_value(); }));
  }

  // Members are destroyed in reverse order of declaration: the windows first, then the router
  // their pages were given, and the server last. Keep this order when adding a member that a page
  // depends on.
  GrpcTestServer server;
  std::unique_ptr<AppRouter> router;
  TestWindows windows;
};

// Follows one filter through three list calls: the route's "low_stock", then an empty filter when
// the same counter is tapped, then "out_of_stock" when another one is.
TEST_F(StockOverviewTest, TheRoutesFilterIsAppliedAndATappedCounterTogglesIt) {
  enrol();
  auto* page = open("low_stock");
  // Waits for the counter and for the list call together, since both are checked next and either
  // may be there first.
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QPushButton*>("StatCard_low_stock") && !server.callsTo(kList).empty(); }));
  EXPECT_TRUE(page->findChild<QPushButton*>("StatCard_low_stock")->isChecked());
  // Exactly one request, already filtered. A page that loaded everything first and filtered
  // afterwards would give {"", "low_stock"} and fail here.
  EXPECT_EQ(filtersSent(), std::vector<std::string>{"low_stock"});
  const auto first = server.callsTo(kList).front().request<stock::ListStockRequest>();
  EXPECT_EQ(first.page_size(), 50);
  EXPECT_EQ(first.store_id(), "st1");
  // A recorded call only says that the request arrived; the quantity label exists once the answer
  // has been drawn, so it needs a wait of its own.
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel*>("StockQty") != nullptr; }));
  EXPECT_EQ(page->findChild<QLabel*>("StockMin")->text(), "mín 5");
  // The picture is for looking at. The result of save is not checked, so a temporary folder that
  // can't be written does not fail the test.
  grabWithOverlays(page->window()).save(QDir::temp().filePath("morvia_stock_overview.png"));

  // This counter is the one in force, so tapping it clears the filter instead of sending it again.
  QTest::mouseClick(page->findChild<QPushButton*>("StatCard_low_stock"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kList).size() == 2; }));
  EXPECT_EQ(filtersSent().back(), "");
  EXPECT_EQ(page->stockFilter(), "");
  // The card is looked up afresh on each try, because the reload may have replaced it, and it has
  // to be visible for the click to reach it.
  ASSERT_TRUE(waitUntil([&] {
    auto* card = page->findChild<QPushButton*>("StatCard_out_of_stock");
    return card && card->isVisible();
  }));
  QTest::mouseClick(page->findChild<QPushButton*>("StatCard_out_of_stock"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kList).size() == 3; }));
  EXPECT_EQ(filtersSent().back(), "out_of_stock");
}

// The pause is measured on the fixture's clock, which moves only when told to, so the test can
// stop one millisecond short of it and then step exactly onto it.
TEST_F(StockOverviewTest, TypingSendsOneSearchAfterThePause) {
  enrol();
  auto* page = open("");
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kList).size() == 1; }));
  auto* field = page->findChild<QLineEdit*>();
  ASSERT_TRUE(field);
  // The three keys take no time on that clock, so the whole pause is still to run after the last
  // one. One request with "har" is expected, not one each for "h", "ha" and "har".
  QTest::keyClicks(field, "har");
  clock->advance(StockPage::kSearchDebounceMs - 1);
  // Gives a request sent too early the chance to arrive, so that the count of one below means
  // something.
  flushEvents();
  EXPECT_EQ(server.callsTo(kList).size(), 1u);
  clock->advance(1);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kList).size() == 2; }));
  EXPECT_EQ(server.callsTo(kList).back().request<stock::ListStockRequest>().search(), "har");
}

// There is no enrol() here, so the page has no store to ask about. The route still carries a
// filter, to show that it does not bring up the counters or a request by itself.
TEST_F(StockOverviewTest, WithoutAStoreOnlyTheNoticeShows) {
  auto* page = open("low_stock");
  flushEvents();
  EXPECT_TRUE(page->findChild<QWidget*>("NoStoreNotice"));
  EXPECT_FALSE(page->findChild<QPushButton*>("StatCard_low_stock"));
  // Looks at calls to every method, so a request for the counters would fail it just as one for
  // the list would.
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(StockOverviewTest, AHostileAnswerIsShownAPageAtATimeAsPlainTextAndRefreshKeepsThePlace) {
  // 5,000 levels where 50 were asked for, one named in markup with a reversing control,
  // one with a megabyte name.
  stock::ListStockResponse list;
  // i % 9 runs from 0 to 8 around the threshold of 5, so the list mixes empty, low and sufficient
  // levels.
  for (int i = 0; i < 5000; ++i) {
    auto* item = list.add_items();
    item->set_product_id("p" + std::to_string(i));
    item->set_product_name("Producto " + std::to_string(i));
    item->set_product_sku("SKU-" + std::to_string(i));
    item->set_stock(i % 9);
    item->set_low_stock_threshold(5);
  }
  // The two awkward names sit at positions 0 and 1 so that they fall in the first page of tiles;
  // further down they would not be drawn when the labels are read.
  list.mutable_items(0)->set_product_name("<b>Harina</b>\u202Etxt");
  list.mutable_items(1)->set_product_name(std::string(1 << 20, 'x'));
  server.reply(kList, list);
  enrol();
  auto* page = open("");
  auto tiles = [&] { return page->findChildren<QFrame*>("StockTile").size(); };
  // The count must be exactly one page although 5,000 levels arrived: the list builds its tiles by
  // its own page size and not by the length of the answer.
  ASSERT_TRUE(waitUntil([&] { return tiles() == PagedRowList::kPageSize; }));
  auto* more = page->findChild<QPushButton*>("LoadMoreButton");
  ASSERT_TRUE(more);
  ASSERT_TRUE(waitUntil([&] { return more->isVisible(); }));

  QStringList names;
  for (auto* tile : page->findChildren<QFrame*>("StockTile")) {
    for (auto* label : tile->findChildren<QLabel*>()) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
      // The one extra character is for the mark that a cut name ends in, so a megabyte name comes
      // out at the limit plus one.
      EXPECT_LE(label->text().size(), kServerNameLimit + 1);
      names << label->text();
    }
  }
  // All the labels are joined into one string, so a single search covers every tile that was
  // built.
  const QString shown = names.join(QLatin1Char('|'));
  // U+202E makes the text after it run from right to left. It has to be gone, while the tags
  // beside it stay as ordinary characters.
  EXPECT_FALSE(shown.contains(QChar(0x202E)));
  EXPECT_TRUE(shown.contains(QStringLiteral("<b>Harina</b>"))) << "markup reads as written";

  QTest::mouseClick(more, Qt::LeftButton);
  // The second page of tiles comes out of the answer already held. No new call is made for it,
  // which is why the refresh below brings the count of calls to 2 and not to 3.
  ASSERT_TRUE(waitUntil([&] { return tiles() == 2 * PagedRowList::kPageSize; }));

  auto* rows = page->findChild<PagedRowList*>();
  ASSERT_TRUE(rows);
  // A scroll bar cuts a value down to its maximum, and the maximum grows as the new tiles are laid
  // out. Setting 1200 before there is room would land short and spoil the comparison after the
  // refresh.
  ASSERT_TRUE(waitUntil([&] { return rows->verticalScrollBar()->maximum() > 1200; }));
  rows->verticalScrollBar()->setValue(1200);
  page->setFocus();
  QTest::keyClick(page, Qt::Key_F5);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kList).size() == 2; }));
  // The refresh repeats the query in force, which here is an empty search.
  EXPECT_EQ(server.callsTo(kList).back().request<stock::ListStockRequest>().search(), "");
  flushEvents();
  EXPECT_EQ(tiles(), 2 * PagedRowList::kPageSize) << "the list stays while it loads";
  EXPECT_EQ(rows->verticalScrollBar()->value(), 1200);

  // The bar's button does the same.
  auto* refresh = page->findChild<QToolButton*>("RefreshButton");
  ASSERT_TRUE(refresh);
  QTest::mouseClick(refresh, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kList).size() == 3; }));
  flushEvents();
  EXPECT_EQ(tiles(), 2 * PagedRowList::kPageSize);
  EXPECT_EQ(rows->verticalScrollBar()->value(), 1200);
}

// A location holds pieces, grams and millilitres at once: its card counts the products
// it holds and never shows the server's sum of those quantities as units.
TEST_F(StockOverviewTest, CountersReadWithTheThousandsDotAndALocationCountsItsProducts) {
  stock::StockStatsResponse stats;
  stats.set_in_stock(100000);
  stats.set_low_stock(3);
  // The largest value of a signed 32-bit integer, the longest figure this counter can be sent.
  stats.set_out_of_stock(2147483647);
  auto* at = stats.add_locations();
  at->set_location_code("BOD");
  at->set_location_name("Bodega");
  // This sum must not turn up on the card, which reads "1.200 productos" from the product count
  // set on the next line.
  at->set_total_stock(2500000);
  at->set_product_count(1200);
  auto* cold = stats.add_locations();
  cold->set_location_code("FRI");
  cold->set_location_name("Frío");
  cold->set_total_stock(2561);  // 11 pieces and 2.550 g: no quantity at all
  // A count of one checks the singular: "1 producto" against the "1.200 productos" of the other
  // card.
  cold->set_product_count(1);
  server.reply("/stock.StockService/GetStockStats", stats);
  enrol();
  auto* page = open("");
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QPushButton*>("StatCard_in_stock") != nullptr; }));
  // The line break ends the figure, so the check pins the whole number: "3\n" would not match a
  // card that read 30 or 3.000.
  EXPECT_TRUE(page->findChild<QPushButton*>("StatCard_in_stock")->text().startsWith("100.000\n"));
  EXPECT_TRUE(page->findChild<QPushButton*>("StatCard_low_stock")->text().startsWith("3\n"));
  EXPECT_TRUE(page->findChild<QPushButton*>("StatCard_out_of_stock")->text().startsWith("2.147.483.647\n"));
  QStringList cards;
  for (auto* label : page->findChildren<QLabel*>("LocationStatCard")) cards << label->text();
  // The whole list is compared, so this also checks that there are two cards and that they keep
  // the order in which the server sent them.
  EXPECT_EQ(cards, (QStringList{"Bodega  [BOD] 1.200 productos", "Frío  [FRI] 1 producto"}));
}

// A store may answer with any number of locations: the strip shows its first cards and
// says how many more there are, and a level's tile its first chips and a "+N".
TEST_F(StockOverviewTest, ManyLocationsShowTheFirstCardsAndChipsAndHowManyMore) {
  stock::StockStatsResponse stats;
  stats.set_in_stock(1);
  stock::ListStockResponse list;
  auto* item = list.add_items();
  item->set_product_id("p1");
  item->set_product_name("Yogur");
  item->set_stock(3000);
  // One loop fills both answers: 3,000 locations for the strip of cards, and 3,000 levels of one
  // unit each for the single product, which add up to its stock of 3,000.
  for (int i = 0; i < 3000; ++i) {
    auto* at = stats.add_locations();
    at->set_location_code("L" + std::to_string(i));
    at->set_location_name("Bodega " + std::to_string(i));
    at->set_product_count(1);
    auto* level = item->add_location_stocks();
    level->set_location_code("L" + std::to_string(i));
    level->set_stock(1);
  }
  server.reply("/stock.StockService/GetStockStats", stats);
  server.reply(kList, list);
  enrol();
  auto* page = open("");
  // The strip comes from the counters' answer and the tile from the list's, so both are waited for
  // before either is read.
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel*>("MoreLocations") && page->findChild<QFrame*>("StockTile"); }));
  EXPECT_EQ(page->findChildren<QLabel*>("LocationStatCard").size(), 24);
  // 3,000 locations less the 24 cards shown leaves 2,976, written with the thousands dot.
  EXPECT_EQ(page->findChild<QLabel*>("MoreLocations")->text(), "y 2.976 depósitos más");
  auto* tile = page->findChild<QFrame*>("StockTile");
  EXPECT_EQ(tile->findChildren<QLabel*>("LocationChip").size(), 6);
  ASSERT_TRUE(tile->findChild<QLabel*>("MoreLocationChips"));
  // 3,000 levels less the 6 chips shown leaves 2,994.
  EXPECT_EQ(tile->findChild<QLabel*>("MoreLocationChips")->text(), "+2.994");
}

const std::string kMovements = "/stock.StockService/ListMovements";
const std::string kAdjust = "/stock.StockService/CreateAdjustment";

// Adds to the overview's fixture the answers that the movements page and the adjustment form read.
// Opening, enrolling and the order of closing stay those of the base.
class StockMovementsTest : public StockOverviewTest {
 protected:
  void SetUp() override {
    StockOverviewTest::SetUp();
    stock::ListMovementTypesResponse types;
    // Only "venta" asks for a reference. The adjustment form leaves such types out, so of these
    // three it offers two.
    for (const auto& [code, label, direction, ref] :
         {std::tuple{"merma", "Merma", -1, false}, {"ingreso", "Ingreso", 1, false}, {"venta", "Venta", -1, true}}) {
      auto* t = types.add_types();
      t->set_code(code);
      t->set_label(label);
      t->set_direction(direction);
      t->set_requires_ref(ref);
    }
    server.reply("/stock.StockService/ListMovementTypes", types);
    stock::ListMovementsResponse movements;
    // This movement has no type and a direction of 0, neither of the values that name a side. The
    // filters test relies on its being shown as an exit.
    auto* m = movements.add_movements();
    m->set_product_name("Harina");
    m->set_direction(0);
    m->set_quantity(1500);
    m->set_created_at("2026-03-08T12:30:00Z");
    server.reply(kMovements, movements);
    stock::ListLocationsResponse locations;
    auto* l = locations.add_locations();
    l->set_id("loc-1");
    l->set_name("Bodega");
    l->set_code("BOD");
    server.reply("/stock.StockService/ListLocations", locations);
  }
  // Decodes the latest movements request to have arrived. It needs at least one recorded call, so
  // wait for the expected count before using it.
  stock::ListMovementsRequest lastMovements() const {
    return server.callsTo(kMovements).back().request<stock::ListMovementsRequest>();
  }
};

// A transfer between two locations of the store is neither an entry nor an exit: its
// tile has no sign and neither the entry's nor the exit's colour, and it says from where
// to where (the notes name the two), or that it was between locations when they do not.
TEST_F(StockMovementsTest, ATransferShowsWhereFromAndWhereToInANeutralColour) {
  stock::ListMovementsResponse movements;
  // The stock before and after is 9 in every row, so nothing but the type, the direction and the
  // notes tells the rows apart.
  const auto add = [&](const char* code, const char* label, int direction, const char* notes) {
    auto* m = movements.add_movements();
    m->set_product_id("p1");
    m->set_product_name("Harina");
    m->set_type_code(code);
    m->set_type_label(label);
    m->set_direction(direction);
    m->set_quantity(5);
    m->set_stock_before(9);
    m->set_stock_after(9);
    m->set_notes(notes);
    m->set_created_at("2026-03-08T12:30:00Z");
  };
  // The first row has the direction -1, just like the "merma" below, so the direction alone can't
  // tell a transfer from an exit. The second is a transfer with direction 0 whose notes name no
  // locations.
  add("transfer", "Transferencia", -1, "BOD → SAL");
  add("traslado", "Traslado", 0, "reordenando la sala");
  add("merma", "Merma", -1, "");
  server.reply(kMovements, movements);
  enrol();
  auto* page = new StockMovementsPage(scope, *router);
  windows.host(page, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return page->findChildren<QFrame*>("MovementTile").size() == 3; }));
  // The rows are matched to the cases by position, so the tiles have to come in the order in which
  // the movements were added.
  const auto tiles = page->findChildren<QFrame*>("MovementTile");
  const QColor error = AppTheme::of(page).colors.error;
  struct Case {
    bool transfer;
    QString badge, route;
  };
  const Case cases[] = {{true, "⇄\n5", "BOD → SAL"}, {true, "⇄\n5", "Entre ubicaciones"}, {false, "-\n5", ""}};
  for (int i = 0; i < 3; ++i) {
    const Case& c = cases[i];
    auto* badge = tiles[i]->findChild<QLabel*>("MovementBadge");
    EXPECT_EQ(badge->text(), c.badge) << i;
    EXPECT_EQ(tiles[i]->property("transfer").toBool(), c.transfer) << i;
    // The exit's badge must hold the error colour in its style and the two transfers must not,
    // which is why the expected value is the negation of c.transfer.
    EXPECT_EQ(badge->styleSheet().contains(error.name()), !c.transfer) << i;
    auto* route = tiles[i]->findChild<QLabel*>("MovementRoute");
    // A missing route label is read as an empty text, so the empty route in the last case accepts
    // a tile without the label.
    EXPECT_EQ(route ? route->text() : QString(), c.route) << i;
  }
  // The notes that named the route are not repeated; other notes stay.
  EXPECT_EQ(tiles[0]->findChild<QWidget*>("MovementNotes"), nullptr);
  EXPECT_NE(tiles[1]->findChild<QWidget*>("MovementNotes"), nullptr);
}

// The three list pages are the kit's page frame in both their states: without a store
// (the bar alone over the notice) and with one (the bar's actions over the store's
// line and the list, whose own states the list body shows).
TEST_F(StockMovementsTest, EachListPageIsTheKitsPageFrameWithOrWithoutAStore) {
  struct Case {
    const char* title;
    // A function and not a ready page, because each case is opened twice and the page has to be
    // built in the state of its own round.
    std::function<QWidget*()> make;
    QStringList actions;  // the bar's buttons with a store, by name
  };
  const QList<Case> cases{
      {"Stock", [&] { return new StockPage(scope, *router, QString()); }, {"RefreshButton"}},
      {"Movimientos", [&] { return new StockMovementsPage(scope, *router); }, {"RefreshButton", "NewAdjustmentButton"}},
      {"Inventarios", [&] { return new StockCountsPage(scope, *router); }, {"RefreshButton"}},
  };
  // The round without a store has to come first, since enrol() is not undone within the test.
  for (const bool enrolled : {false, true}) {
    if (enrolled) enrol();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.title) + (enrolled ? " with a store" : " without a store"));
      QWidget* page = windows.host(c.make(), 1024, 700);
      flushEvents();
      const auto frames = page->findChildren<PageSkeleton*>();
      // Exactly one frame: none would mean the page draws its own bar, and two that one frame sits
      // inside another.
      ASSERT_EQ(frames.size(), 1);
      PageSkeleton* frame = frames.first();
      EXPECT_EQ(frame->pageBar()->titleLabel()->text(), QString::fromUtf8(c.title));
      // Presence is compared with the state, so one line covers both rounds: the notice only
      // without a store, and the store's line only with one.
      EXPECT_EQ(bool(frame->findChild<QWidget*>("NoStoreNotice")), !enrolled);
      EXPECT_EQ(bool(frame->findChild<QWidget*>("StoreScopeBar")), enrolled);
      // The body must not sit inside the bar, or a button of the list could pass for one of the
      // bar's actions below.
      EXPECT_FALSE(frame->pageBar()->isAncestorOf(frame->body()));
      for (const QString& action : c.actions)
        EXPECT_EQ(bool(frame->pageBar()->findChild<QAbstractButton*>(action)), enrolled) << action.toStdString();
      windows.clear();
    }
  }
}

// Changes one filter at a time and waits for its call before the next change, so that
// lastMovements() surely reads the request that change caused.
TEST_F(StockMovementsTest, FiltersAreSentAsTheServerReadsThem) {
  enrol();
  auto* page = new StockMovementsPage(scope, *router);
  windows.host(page, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kMovements).size() == 1; }));
  EXPECT_EQ(lastMovements().page_size(), 50);
  EXPECT_EQ(lastMovements().product_id(), "");
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget*>("MovementTile") != nullptr; }));
  EXPECT_FALSE(page->findChild<QWidget*>("MovementTile")->property("entry").toBool());  // direction 0 is an exit
  // The expected text goes through movementTimeText too, so what is checked is the instant read
  // from the wire, and the test does not depend on the time zone of the machine.
  EXPECT_EQ(page->findChild<QLabel*>("MovementTime")->text(),
            movementTimeText(QDateTime(QDate(2026, 3, 8), QTime(12, 30), Qt::UTC)));
  grabWithOverlays(page->window()).save(QDir::temp().filePath("morvia_stock_movements.png"));

  // The spaces around the word are typed on purpose: the request must carry "har" without them.
  QTest::keyClicks(page->findChild<QLineEdit*>(), "  har ");
  clock->advance(StockMovementsPage::kSearchDebounceMs);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kMovements).size() == 2; }));
  EXPECT_EQ(lastMovements().search(), "har");
  // Unlike the search, a new type or a new range sends its request without the test moving the
  // clock.
  page->setMovementType("merma");
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kMovements).size() == 3; }));  // calls in flight together may arrive in any order
  page->setDateRange(std::make_pair(QDate(2026, 3, 5), QDate(2026, 3, 12)));
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kMovements).size() == 4; }));
  // This is the request the date range caused, and it still carries the type chosen before: the
  // filters add up and do not replace one another.
  EXPECT_EQ(lastMovements().movement_type(), "merma");
  EXPECT_EQ(lastMovements().date_from(), "2026-03-05");
  EXPECT_EQ(lastMovements().date_to(), "2026-03-12");
  EXPECT_EQ(page->findChild<QPushButton*>("DateChip")->text(), "05/03 – 12/03  ✕");
  EXPECT_EQ(page->findChild<QPushButton*>("TypeChip")->text(), "Merma");
  // With a range set, a click on the chip clears both its ends at once. With none set, the same
  // chip opens the range dialog, as the dialog's test uses it.
  QTest::mouseClick(page->findChild<QPushButton*>("DateChip"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kMovements).size() == 5; }));
  EXPECT_EQ(lastMovements().date_from(), "");
  EXPECT_EQ(lastMovements().date_to(), "");
}

// A server that sends a megabyte name and megabyte notes and the largest quantity the
// wire holds: the texts are capped as they arrive and shown plainly in their place, the
// figures whole with the thousands dot, on a narrow window that squeezes the tile.
TEST_F(StockMovementsTest, AHostileMovementIsCappedElidedAndItsFiguresFit) {
  stock::ListMovementsResponse movements;
  auto* m = movements.add_movements();
  m->set_product_id("p1");
  m->set_product_name(std::string(1 << 20, 'x'));
  m->set_product_sku("SKU-1");
  m->set_type_label("Ingreso");
  m->set_direction(1);
  m->set_quantity(2147483647);
  m->set_stock_before(0);
  m->set_stock_after(2147483647);
  // One note carries three troubles at once: markup, a line break, and a length of over a
  // megabyte.
  m->set_notes("<b>nota</b>\nsegunda línea " + std::string(1 << 20, 'n'));
  m->set_created_at("2026-03-08T12:30:00Z");
  server.reply(kMovements, movements);
  enrol();
  auto* page = new StockMovementsPage(scope, *router);
  windows.host(page, 560, 700);
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget*>("MovementTile") != nullptr; }));
  flushEvents();

  // The provider's state is read before any widget, to show that the texts are already cut in the
  // data and not just when they are drawn.
  const auto& state = scope.read(movementsListProvider)->state();
  ASSERT_TRUE(state.hasValue());
  ASSERT_EQ(state.value().size(), 1);
  EXPECT_EQ(state.value().front().productName.size(), kServerNameLimit + 1) << "capped as it arrives";
  EXPECT_EQ(state.value().front().notes.size(), kServerNoteLimit + 1);

  auto* tile = page->findChild<QWidget*>("MovementTile");
  for (auto* label : tile->findChildren<QLabel*>()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    // The name's bound is applied to every label of the tile, the one for the notes included.
    EXPECT_LE(label->text().size(), kServerNameLimit + 1) << label->objectName().toStdString();
  }
  QStringList texts;
  for (auto* label : tile->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Ingreso")) << "no separator left hanging where the store's name is missing";
  auto* badge = page->findChild<QLabel*>("MovementBadge");
  EXPECT_EQ(badge->text(), "+\n2.147.483.647");
  // A label narrower than its size hint would cut digits off, and its text would still read as
  // correct, so the width is checked apart from the text.
  EXPECT_GE(badge->width(), badge->sizeHint().width()) << "every digit shows";
  auto* notes = page->findChild<QLabel*>("MovementNotes");
  ASSERT_TRUE(notes);
  EXPECT_TRUE(notes->text().startsWith("<b>nota</b> segunda línea")) << "markup reads as written";
  EXPECT_EQ(notes->text().count('\n'), 0) << "one line, its line breaks as spaces";
  EXPECT_TRUE(notes->text().endsWith(QChar(0x2026)));
  // Room for one line with its margins and 4 pixels to spare. A second line of text would add a
  // whole line spacing and go over it.
  EXPECT_LE(notes->height(), notes->fontMetrics().lineSpacing() + notes->contentsMargins().top() +
                                 notes->contentsMargins().bottom() + 4);
  auto* levels = page->findChild<QLabel*>("MovementLevels");
  // On this narrow window the label may hold a shortened text and keep the full one in its
  // tooltip, so the tooltip is read whenever there is one.
  const QString levelsText = levels->toolTip().isEmpty() ? levels->text() : levels->toolTip();
  EXPECT_TRUE(levelsText.contains("0 → 2.147.483.647")) << levelsText.toStdString();
  grabWithOverlays(page->window()).save(QDir::temp().filePath("morvia_stock_movements_hostile.png"));
}

// The range dialog names itself and its two dates; the adjustment sheet opens with the
// keyboard on the product, its first field, not on its close button.
TEST_F(StockMovementsTest, TheRangeDialogIsLabelledAndTheAdjustmentStartsOnItsFirstField) {
  enrol();
  auto* page = new StockMovementsPage(scope, *router);
  windows.host(page, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kMovements).size() == 1; }));
  // Gives the content of the overlay opened last, or null when none opens in time. It returns the
  // null for the caller to assert on, because an ASSERT can't be used in a function that returns a
  // value.
  const auto openContent = [] {
    QWidget* found = nullptr;
    waitUntil([&] {
      const auto open = ModalOverlay::openOverlays();
      found = open.isEmpty() ? nullptr : open.back()->content();
      return found != nullptr;
    });
    return found;
  };

  // No range is set yet, so the chip opens the dialog instead of clearing anything.
  QTest::mouseClick(page->findChild<QPushButton*>("DateChip"), Qt::LeftButton);
  QWidget* range = openContent();
  ASSERT_TRUE(range);
  EXPECT_EQ(range->findChild<QLabel*>("DateRangeTitle")->text(), "Filtrar por fecha");
  QStringList captions;
  for (auto* caption : range->findChildren<QLabel*>("DateRangeCaption")) {
    captions << caption->text();
    // The buddy is what ties a caption to its field, so each caption must point at a date editor
    // and not just stand next to one.
    EXPECT_TRUE(qobject_cast<QDateEdit*>(caption->buddy())) << caption->text().toStdString();
  }
  EXPECT_EQ(captions, (QStringList{"Desde", "Hasta"}));
  grabWithOverlays(page->window()).save(QDir::temp().filePath("morvia_stock_movements_range.png"));

  // A day typed in the Chilean form is read as typed; the calendar is the kit's dialog
  // over the range, not Qt's popup, and opens on the field's day within its limits.
  const auto fields = range->findChildren<DateField*>();
  ASSERT_EQ(fields.size(), 2);
  EXPECT_FALSE(fields[0]->edit()->calendarPopup());
  // Four ways to write the same day: with leading zeros, with slashes, as bare digits, and without
  // the zeros. All must end as "01-03-2026".
  for (const char* typed : {"01-03-2026", "1/3/2026", "01032026", "1-3-2026"}) {
    // Goes back to another day before each spelling, so that the result of the round before can't
    // pass for this one's.
    fields[0]->setDate(QDate(2026, 2, 20));
    fields[0]->edit()->setSelectedSection(QDateTimeEdit::DaySection);  // as Tab lands in it
    QTest::keyClicks(fields[0]->edit(), typed);
    EXPECT_EQ(fields[0]->edit()->text(), "01-03-2026") << typed;
    EXPECT_EQ(fields[0]->date(), QDate(2026, 3, 1)) << typed;
  }
  QTest::mouseClick(fields[1]->calendarButton(), Qt::LeftButton);
  QCalendarWidget* calendar = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    // Until the calendar opens, the last overlay is still the range dialog, which has no calendar
    // widget in it, so the search gives null and the wait goes on.
    calendar = ModalOverlay::openOverlays().back()->findChild<QCalendarWidget*>();
    return calendar != nullptr;
  }));
  // The second field starts on the fixture clock's day, and that day is also the latest the
  // calendar allows.
  EXPECT_EQ(calendar->selectedDate(), clock->now().date());
  EXPECT_EQ(calendar->maximumDate(), clock->now().date());
  EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
  EXPECT_EQ(ModalOverlay::openOverlays().back()->findChild<QLabel*>("DatePickerTitle")->text(), "Hasta");
  grabWithOverlays(page->window()).save(QDir::temp().filePath("morvia_stock_movements_calendar.png"));
  // A day picked here has to lie within the calendar's limits, whose upper end is the fixture
  // clock's day.
  calendar->setSelectedDate(QDate(2026, 3, 4));
  QTest::mouseClick(ModalOverlay::openOverlays().back()->findChild<QPushButton*>("DatePickerAccept"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return fields[1]->edit()->text() == QStringLiteral("04-03-2026"); }));
  // Accepting closes the calendar alone; the range dialog stays open under it with the new date in
  // its field.
  EXPECT_EQ(ModalOverlay::openOverlays().size(), 1);
  QTest::mouseClick(range->findChild<QPushButton*>("DateRangeApply"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kMovements).size() == 2; }));
  // The first date was typed and the second picked in the calendar, so this one request checks
  // that both ways of entering a day reach the server.
  EXPECT_EQ(lastMovements().date_from(), "2026-03-01");
  EXPECT_EQ(lastMovements().date_to(), "2026-03-04");
  // Whatever is still open is dismissed first, so that openContent() below finds the adjustment
  // sheet and not what is left of the range dialog.
  for (auto* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
  flushEvents();

  QTest::mouseClick(page->findChild<QPushButton*>("NewAdjustmentButton"), Qt::LeftButton);
  QWidget* sheet = openContent();
  ASSERT_TRUE(sheet);
  auto* product = sheet->findChild<ProductPickerField*>();
  ASSERT_TRUE(product);
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
  // The keyboard may be on the picker itself or on a widget inside it; both count as the first
  // field.
  EXPECT_TRUE(QApplication::focusWidget() == product || product->isAncestorOf(QApplication::focusWidget()))
      << QApplication::focusWidget()->objectName().toStdString();
  for (auto* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
}

TEST_F(StockMovementsTest, AdjustmentValidatesAndSendsOnce) {
  enrol();
  // The server holds the call back, so the first save is still under way when the second click
  // comes.
  server.hold(kAdjust);
  auto* form = new AdjustmentForm(scope, "org-1", "st1", {});
  windows.host(form, 600, 700);
  auto* type = form->findChild<QComboBox*>("AdjustmentType");
  // The types and the locations come from two separate calls, so both boxes are waited for.
  ASSERT_TRUE(waitUntil([&] { return type->count() > 0 && form->findChild<QComboBox*>("AdjustmentLocation")->count() > 0; }));
  EXPECT_EQ(type->count(), 2);  // the type that needs a reference is not offered
  // Zero is a number but not a valid quantity. With no product and no type chosen either, one
  // submit must show all three messages and not stop at the first.
  form->findChild<QLineEdit*>("AdjustmentQuantity")->setText("0");
  form->submit();
  EXPECT_EQ(form->findChild<QLabel*>("ProductError")->text(), "Selecciona un producto");
  EXPECT_EQ(form->findChild<QLabel*>("TypeError")->text(), "Selecciona un tipo");
  EXPECT_EQ(form->findChild<QLabel*>("QuantityError")->text(), "Ingresa una cantidad válida");
  EXPECT_EQ(adjustmentQuantity(" 1 "), 1);
  // 4294967296 is 2 to the power of 32: kept in 32 bits it would wrap round to 0, so it has to be
  // refused. The "1.5" below is refused too, and not cut down to 1.
  EXPECT_FALSE(adjustmentQuantity("4294967296"));
  EXPECT_FALSE(adjustmentQuantity("1.5"));

  ProductEntity flour;
  flour.id = "p1";
  flour.name = "Harina";
  flour.stockUnit = "g";
  form->setProduct(flour);
  // The unit stays after the number while it is typed, not only in an empty field.
  auto* unit = form->findChild<QLabel*>("NumberFieldSuffix");
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->text(), "g");
  EXPECT_FALSE(unit->isHidden());
  // The type is looked up by its code, so the test does not depend on the order of the box.
  type->setCurrentIndex(type->findData("merma"));
  // The quantity and the notes are entered with spaces around them; the request must carry 1500
  // and "rotura" without them.
  form->findChild<QLineEdit*>("AdjustmentQuantity")->setText(" 1500 ");
  form->findChild<QPlainTextEdit*>("AdjustmentNotes")->setPlainText(" rotura ");
  auto* save = form->findChild<QPushButton*>("AdjustmentSave");
  QTest::mouseClick(save, Qt::LeftButton);
  QTest::mouseClick(save, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kAdjust).size() == 1; }));
  // Gives a second request the chance to arrive before the count is read again; the wait above
  // ends as soon as the first is there.
  flushEvents();
  EXPECT_EQ(server.callsTo(kAdjust).size(), 1u);
  const auto request = server.callsTo(kAdjust).back().request<stock::CreateAdjustmentRequest>();
  EXPECT_EQ(request.product_id(), "p1");
  EXPECT_EQ(request.movement_type(), "merma");
  EXPECT_EQ(request.quantity(), 1500);
  EXPECT_EQ(request.notes(), "rotura");
  // No location was chosen, and an empty id is how the request says so, leaving the choice to the
  // system.
  EXPECT_EQ(request.location_id(), "");
  EXPECT_EQ(request.store_id(), "st1");
}

TEST_F(StockMovementsTest, AdjustmentLocationsAreOneCappedLineInABoxOfAFewCharacters) {
  const QString rlo = QString(QChar(0x202E));
  const struct {
    QString name;
    QString code;
    QString shown;  // empty: cut, checked by its length
  } cases[] = {
      {QStringLiteral("Bodega\nNorte"), QStringLiteral("BN"), QStringLiteral("Bodega Norte · BN")},
      {rlo + QStringLiteral("Sala"), QStringLiteral("S\n1"), QStringLiteral("Sala · S 1")},
      {QString(1 << 20, QLatin1Char('W')), QStringLiteral("W"), QString()},
  };
  stock::ListLocationsResponse locations;
  for (const auto& c : cases) {
    auto* l = locations.add_locations();
    l->set_id(("loc-" + QString::number(locations.locations_size())).toStdString());
    l->set_name(c.name.toStdString());
    l->set_code(c.code.toStdString());
  }
  server.reply("/stock.StockService/ListLocations", locations);
  enrol();
  auto* form = new AdjustmentForm(scope, "org-1", "st1", {});
  windows.host(form, 600, 700);
  auto* box = form->findChild<QComboBox*>("AdjustmentLocation");
  ASSERT_TRUE(waitUntil([&] { return box->count() > 0; }));
  ASSERT_EQ(box->count(), std::size(cases) + 1) << "after \"Que la elija el sistema\"";
  // Entry 0 is the form's own "Que la elija el sistema", so the server's locations start at 1 and
  // match cases[i - 1].
  for (int i = 1; i < box->count(); ++i) {
    const QString text = box->itemText(i);
    SCOPED_TRACE(text.left(40).toStdString());
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_FALSE(text.contains(rlo));
    // The name and the code may each be the limit plus one mark for a cut, and the separator " · "
    // takes the last 3 characters.
    EXPECT_LE(text.size(), 2 * (kOneLineMostChars + 1) + 3);
    if (!cases[i - 1].shown.isEmpty()) { EXPECT_EQ(text, cases[i - 1].shown); }
  }
  EXPECT_LT(box->sizeHint().width(), 400) << "the box asks for a few characters, not for its longest name";
  EXPECT_LE(form->width(), 600);
}

// By the keyboard on "Guardar ajuste", the same refusal twice puts the keyboard in the
// field in error both times, and a message goes once its field is mended.
TEST_F(StockMovementsTest, AdjustmentRefusalsLandInTheirFieldEveryTimeAndGoWhenMended) {
  enrol();
  auto* form = new AdjustmentForm(scope, "org-1", "st1", {});
  windows.host(form, 600, 700);
  auto* type = form->findChild<QComboBox*>("AdjustmentType");
  ASSERT_TRUE(waitUntil([&] { return type->count() > 0 && form->findChild<QComboBox*>("AdjustmentLocation")->count() > 0; }));
  ProductEntity flour;
  flour.id = "p1";
  flour.name = "Harina";
  form->setProduct(flour);
  form->findChild<QLineEdit*>("AdjustmentQuantity")->setText("2");
  auto* save = form->findChild<QPushButton*>("AdjustmentSave");
  auto* typeError = form->findChild<QLabel*>("TypeError");
  // The second round is the harder one: the message is already showing, so nothing about it
  // changes, and the keyboard still has to move to the field.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // The keyboard is put back on the button each time, because the refusal before has moved it to
    // the type box.
    save->setFocus(Qt::TabFocusReason);
    QTest::keyClick(save, Qt::Key_Space);
    flushEvents();
    EXPECT_EQ(typeError->text(), "Selecciona un tipo");
    EXPECT_EQ(QApplication::focusWidget(), type) << "the keyboard stayed on the button";
  }
  // Nothing is selected yet, so Down picks a first type by the keyboard, as a user would.
  QTest::keyClick(type, Qt::Key_Down);
  flushEvents();
  ASSERT_GE(type->currentIndex(), 0);
  EXPECT_TRUE(typeError->isHidden()) << "the message stays after a type is chosen";
  // Neither refusal may have reached the server: the form checks its fields before it sends.
  EXPECT_TRUE(server.callsTo(kAdjust).empty());
}

// The catalogue the product search reads: the products whose name holds the text.
class ShelfProducts : public ProductPickerSource {
 public:
  QStringList queries;  // every search asked, "" when a search opens
  Future<QList<ProductEntity>> productsForPicker(const QString&, const QString& query) override {
    queries << query;
    QList<ProductEntity> out;
    for (const char* name : {"Yogur natural", "Leche entera", "Pan amasado"}) {
      ProductEntity p;
      p.id = QString::fromUtf8(name).left(3);
      p.name = QString::fromUtf8(name);
      p.sku = p.id.toUpper();
      if (p.name.contains(query, Qt::CaseInsensitive)) out << p;
    }
    return readyFuture(out);
  }
};

// Keys typed on the adjustment sheet's product field at a barcode reader's pace: the first
// opens the product search over the sheet, and the next ones come before that search
// holds the keyboard. Sent back to back (the platform hands each to the widget that holds
// the keyboard as it comes, with no turn of the event loop between), and 10 ms apart (a
// turn of the loop between keys, the fake clock moved on): "yogur" reaches the search
// whole, one search opens, and a Return after it picks what the whole text finds.
TEST_F(StockMovementsTest, KeysAtABarcodeReadersPaceReachTheAdjustmentsProductSearchWhole) {
  enrol();
  auto shelf = std::make_shared<ShelfProducts>();
  // The source is replaced before the page is built, and the pointer is converted to the interface
  // type that the provider hands out.
  scope.overrideValue(productPickerSourceProvider, std::shared_ptr<ProductPickerSource>(shelf));
  auto* page = new StockMovementsPage(scope, *router);
  windows.host(page, 1024, 700);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kMovements).size() == 1; }));
  for (const int apartMs : {0, 10}) {
    SCOPED_TRACE(apartMs);
    QTest::mouseClick(page->findChild<QPushButton*>("NewAdjustmentButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().size() == 1; }));
    auto* product = ModalOverlay::openOverlays().back()->findChild<ProductPickerField*>();
    ASSERT_TRUE(product);
    // The keys must start from the picker's frame, so the test waits until the sheet has put the
    // keyboard exactly there.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == product->frame(); }));
    for (const QChar c : QStringLiteral("yogur\r")) {
      // The target is worked out again for each key, since the keyboard moves to the search part
      // way through the word. When nothing holds it for a moment, the key goes to the picker's
      // frame.
      QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : product->frame();
      if (c == QLatin1Char('\r')) QTest::keyClick(at, Qt::Key_Return);
      else QTest::keyClicks(at, QString(c));
      if (apartMs > 0) {
        clock->advance(apartMs);
        flushEvents();
      }
    }
    flushEvents();
    // Moves the clock on by a full second, so that a search still waiting for its pause would run
    // now and show up in the recorded queries.
    clock->advance(1000);
    ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().size() == 1; })) << "the search stays open";
    EXPECT_EQ(product->valueText(), "Yogur natural");
    // One search opened (its first, empty query), and the text it searched is the whole.
    EXPECT_EQ(shelf->queries, (QStringList{QString(), QStringLiteral("yogur")}));
    shelf->queries.clear();
    for (auto* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
    flushEvents();
    // The next round expects exactly one open overlay after its click, so this one must leave none
    // behind.
    ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty(); }));
  }
}

TEST_F(StockMovementsTest, AdjustmentWithALocationAndARefusal) {
  enrol();
  // The server refuses the adjustment with a message of its own, which the form has to show word
  // for word.
  server.fail(kAdjust, grpc::StatusCode::FAILED_PRECONDITION, "Stock insuficiente");
  auto* form = new AdjustmentForm(scope, "org-1", "st1", {});
  windows.host(form, 600, 700);
  auto* type = form->findChild<QComboBox*>("AdjustmentType");
  auto* location = form->findChild<QComboBox*>("AdjustmentLocation");
  ASSERT_TRUE(waitUntil([&] { return type->count() > 0 && location->count() > 0; }));
  ProductEntity flour;
  // Only the id is set: it is what the request needs from the product, and the name plays no part
  // here.
  flour.id = "p1";
  form->setProduct(flour);
  type->setCurrentIndex(0);
  location->setCurrentIndex(location->findData("loc-1"));
  form->findChild<QLineEdit*>("AdjustmentQuantity")->setText("2");
  form->submit();
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(form) != nullptr; }));
  EXPECT_EQ(SnackBar::current(form)->text(), "Stock insuficiente");
  // The location box keeps the id as the entry's data, so choosing the entry found by "loc-1"
  // sends that id, where an untouched box sends an empty one.
  EXPECT_EQ(server.callsTo(kAdjust).back().request<stock::CreateAdjustmentRequest>().location_id(), "loc-1");
  // After a refusal the form must leave its saving state, or the user could not correct the
  // quantity and try again.
  EXPECT_FALSE(form->isSaving());
}

}  // namespace
}  // namespace morvia::test
