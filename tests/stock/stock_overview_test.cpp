// The stock overview of an enrolled terminal as a real widget: the counter filter taken
// from the route, a counter tapped twice, the debounced search, and a terminal without
// a store; the list and the counts come from the loopback test server.
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/session/api_clients.h"
#include "core/theme/app_theme.h"
#include "features/stock/presentation/pages/stock_page.h"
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
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace morvia::test {
namespace {

const std::string kList = "/stock.StockService/ListStock";

class StockOverviewTest : public TerminalScopeFixture {
 protected:
  void SetUp() override {
    TerminalScopeFixture::SetUp();
    applyAppTheme(AppTheme::light());
    scope.overrideValue(stockGrpcDatasourceProvider,
                        std::make_shared<StockGrpcDatasource>(std::make_shared<ApiClients>(server.channel(), InterceptorList{})));
    router = std::make_unique<AppRouter>(
        [] {
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
          return in;
        },
        appRoutes(), QStringLiteral("/catalog/stock"));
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
    item->set_stock(4);
    item->set_low_stock_threshold(5);
    auto* at = item->add_location_stocks();
    at->set_location_code("BOD");
    at->set_stock(4);
    server.reply(kList, list);
  }
  void TearDown() override {
    windows.clear();
    TerminalScopeFixture::TearDown();
  }

  StockPage* open(const QString& filter) {
    auto* page = new StockPage(scope, *router, filter);
    windows.host(page, 1024, 700);
    return page;
  }
  std::vector<std::string> filtersSent() const {
    std::vector<std::string> out;
    for (const auto& c : server.callsTo(kList)) out.push_back(c.request<stock::ListStockRequest>().stock_filter());
    return out;
  }
  void enrol() {
    enrolTerminal("dev-1", "st1");
    signInUser("org-1", "u1", "Ana");
    ASSERT_TRUE(waitUntil([&] { return scope.read(deviceInfoProvider)->record().has_value(); }));
  }

  GrpcTestServer server;
  std::unique_ptr<AppRouter> router;
  TestWindows windows;
};

TEST_F(StockOverviewTest, TheRoutesFilterIsAppliedAndATappedCounterTogglesIt) {
  enrol();
  auto* page = open("low_stock");
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QPushButton*>("StatCard_low_stock") && !server.callsTo(kList).empty(); }));
  EXPECT_TRUE(page->findChild<QPushButton*>("StatCard_low_stock")->isChecked());
  EXPECT_EQ(filtersSent(), std::vector<std::string>{"low_stock"});
  const auto first = server.callsTo(kList).front().request<stock::ListStockRequest>();
  EXPECT_EQ(first.page_size(), 50);
  EXPECT_EQ(first.store_id(), "st1");
  ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel*>("StockQty") != nullptr; }));
  EXPECT_EQ(page->findChild<QLabel*>("StockMin")->text(), "mín 5");
  grabWithOverlays(page->window()).save(QDir::temp().filePath("morvia_stock_overview.png"));

  QTest::mouseClick(page->findChild<QPushButton*>("StatCard_low_stock"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kList).size() == 2; }));
  EXPECT_EQ(filtersSent().back(), "");
  EXPECT_EQ(page->stockFilter(), "");
  ASSERT_TRUE(waitUntil([&] {
    auto* card = page->findChild<QPushButton*>("StatCard_out_of_stock");
    return card && card->isVisible();
  }));
  QTest::mouseClick(page->findChild<QPushButton*>("StatCard_out_of_stock"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kList).size() == 3; }));
  EXPECT_EQ(filtersSent().back(), "out_of_stock");
}

TEST_F(StockOverviewTest, TypingSendsOneSearchAfterThePause) {
  enrol();
  auto* page = open("");
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kList).size() == 1; }));
  auto* field = page->findChild<QLineEdit*>();
  ASSERT_TRUE(field);
  QTest::keyClicks(field, "har");
  clock->advance(StockPage::kSearchDebounceMs - 1);
  flushEvents();
  EXPECT_EQ(server.callsTo(kList).size(), 1u);
  clock->advance(1);
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kList).size() == 2; }));
  EXPECT_EQ(server.callsTo(kList).back().request<stock::ListStockRequest>().search(), "har");
}

TEST_F(StockOverviewTest, WithoutAStoreOnlyTheNoticeShows) {
  auto* page = open("low_stock");
  flushEvents();
  EXPECT_TRUE(page->findChild<QWidget*>("NoStoreNotice"));
  EXPECT_FALSE(page->findChild<QPushButton*>("StatCard_low_stock"));
  EXPECT_TRUE(server.calls().empty());
}

}  // namespace
}  // namespace morvia::test
