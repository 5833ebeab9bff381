/*
 * Prepares what the product detail tests share: a light theme, an enrolled terminal, a router that
 * starts at the catalogue and a stock service that answers from a map. A test fills the map with
 * stockOf, and the handler looks the product up there at each request, so a change made in the
 * middle of a test is seen by the next read. The map is shared between the two and is touched only
 * under its mutex.
 */
#pragma once
// A signed-in back office on an enrolled terminal (store "st1"), with its catalogue in a
// real database file and the stock service answered by the loopback test server.
#include "catalog_fixture.h"
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/theme/app_theme.h"
#include "proto/stock.pb.h"
#include "screens/test_windows.h"

#include <map>
#include <mutex>
#include <optional>
#include <memory>

namespace morvia::test {

inline const std::string kStockPath = "/stock.StockService/";

// The row's id is the product id with "stk-" in front, so tests can tell which of the two a
// request carries. The total is set apart from the locations and is not checked against their sum.
inline stock::StockItem stockItem(const std::string& productId, int stock, int threshold,
                                  const std::vector<std::pair<std::string, int>>& locations = {}) {
  stock::StockItem item;
  item.set_id("stk-" + productId);
  item.set_store_id("st1");
  item.set_store_name("Almacén Centro");
  item.set_product_id(productId);
  item.set_stock(stock);
  item.set_low_stock_threshold(threshold);
  for (const auto& [code, qty] : locations) {
    auto* l = item.add_location_stocks();
    l->set_location_code(code);
    l->set_location_name(code == "BOD" ? "Bodega" : code == "SAL" ? "Sala" : code);
    l->set_stock(qty);
  }
  return item;
}

class ProductDetailFixture : public CatalogFixture {
 protected:
  void SetUp() override {
    CatalogFixture::SetUp();
    applyAppTheme(AppTheme::light());
    enrolTerminal(QStringLiteral("d1"), QStringLiteral("st1"));
    router = std::make_unique<AppRouter>(
        [] {
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          // No path is turned away by role, so what a test sees of permissions comes from the page
          // itself.
          in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
          return in;
        },
        appRoutes(), QStringLiteral("/catalog"));
    // Each product's stock row, by product id; an unknown product has none here.
    server.handle(kStockPath + "GetStockByProduct", [this](const std::shared_ptr<ServerCall>& call) {
      const auto request = call->received().request<stock::GetStockByProductRequest>();
      // The row is copied out under the lock and the answer is written after its release, so
      // stockOf never waits for a reply to be sent.
      std::optional<stock::StockItem> found;
      {
        std::lock_guard lock(stockMutex);
        if (auto it = stockRows.find(request.product_id()); it != stockRows.end()) found = it->second;
      }
      if (!found) return call->finish(grpc::Status(grpc::StatusCode::NOT_FOUND, "sin stock"));
      stock::StockItemResponse answer;
      *answer.mutable_item() = *found;
      call->write(answer);
      call->finish();
    });
  }
  void TearDown() override {
    // The hosted widgets go before the base fixture takes down what it set up.
    windows.clear();
    CatalogFixture::TearDown();
  }

  void stockOf(const stock::StockItem& item) {
    std::lock_guard lock(stockMutex);
    stockRows[item.product_id()] = item;
  }

  std::unique_ptr<AppRouter> router;
  TestWindows windows;
  std::mutex stockMutex;
  std::map<std::string, stock::StockItem> stockRows;
};

}  // namespace morvia::test
