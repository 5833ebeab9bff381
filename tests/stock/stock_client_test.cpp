// The stock client against the loopback test server: what each operation sends, how the
// answers are read, and how a refusal arrives.
#include "features/stock/domain/stock_exception.h"
#include "stock_test_server.h"
#include "test_helpers.h"

#include <QtCore/QTimeZone>

namespace morvia::test {
namespace {

using StockClientTest = StockServerTest;

// The ids go in as r2, r1, so a client that sorted the rows would be caught.
TEST_F(StockClientTest, ListStockAsksTheFirstFiftyAndMapsRowsInOrder) {
  stock::ListStockResponse answer;
  for (const char* id : {"r2", "r1"}) {
    auto* item = answer.add_items();
    item->set_id(id);
    item->set_product_id(std::string("p-") + id);
    item->set_product_name("Harina");
    item->set_stock(-3);
    item->set_low_stock_threshold(5);
  }
  auto* loc = answer.mutable_items(0)->add_location_stocks();
  loc->set_location_code("BOD");
  loc->set_location_name("Bodega");
  loc->set_stock(7);
  // The total is larger than the two rows sent: it is the server's figure and must not be worked
  // out from the length of the page.
  answer.set_total(120);
  server.reply(stockPath("ListStock"), answer);

  const StockItemListing got = await(client->listStock("st1", " har ", "low_stock"));
  const auto request = lastRequest<stock::ListStockRequest>("ListStock");
  EXPECT_EQ(request.store_id(), "st1");
  // The surrounding spaces are sent as given; trimming a search is not done by the client.
  EXPECT_EQ(request.search(), " har ");
  EXPECT_EQ(request.stock_filter(), "low_stock");
  // The call names neither page nor size, so these two are the client's own defaults.
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.page_size(), 50);
  EXPECT_EQ(got.total, 120);
  ASSERT_EQ(got.items.size(), 2);
  EXPECT_EQ(got.items[0].id, "r2");
  EXPECT_EQ(got.items[0].stock, -3);
  EXPECT_EQ(got.items[0].locationStocks, (QList<LocationStockEntity>{{"BOD", "Bodega", 7}}));
  EXPECT_EQ(got.items[1].productId, "p-r1");
}

TEST_F(StockClientTest, MovementTimesAreLocalAndAMissingTimeStaysMissing) {
  stock::ListMovementsResponse answer;
  auto* dated = answer.add_movements();
  dated->set_created_at("2026-03-08T12:30:00Z");
  dated->set_direction(0);
  answer.add_movements();  // no time
  server.reply(stockPath("ListMovements"), answer);

  // Page and product are left out on purpose: the page must go out as 1 and the product as an
  // empty string.
  const auto got = await(client->listMovements(
      {.storeId = "st1", .pageSize = 20, .search = "sku", .movementType = "merma", .dateFrom = "2026-03-05", .dateTo = "2026-03-12"}));
  const auto request = lastRequest<stock::ListMovementsRequest>("ListMovements");
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.page_size(), 20);
  EXPECT_EQ(request.product_id(), "");
  EXPECT_EQ(request.movement_type(), "merma");
  EXPECT_EQ(request.date_from(), "2026-03-05");
  EXPECT_EQ(request.date_to(), "2026-03-12");
  ASSERT_EQ(got.movements.size(), 2);
  // QDateTime equality compares instants, so this holds in whatever zone the suite runs. It would
  // not notice a value left in UTC, which is why the time spec is checked on its own below.
  EXPECT_EQ(got.movements[0].createdAt, QDateTime(QDate(2026, 3, 8), QTime(12, 30), Qt::UTC));
  EXPECT_EQ(got.movements[0].createdAt.timeSpec(), Qt::LocalTime);
  EXPECT_FALSE(got.movements[0].isEntry());
  EXPECT_FALSE(got.movements[1].createdAt.isValid()) << "a row without its time shows none, not this terminal's now";
}

TEST_F(StockClientTest, AdjustmentSendsAnEmptyLocationAndNoAuthor) {
  stock::CreateAdjustmentResponse answer;
  answer.mutable_movement()->set_id("m1");
  server.reply(stockPath("CreateAdjustment"), answer);
  const auto created = await(client->createAdjustment(
      {.storeId = "st1", .productId = "p1", .movementType = "merma", .quantity = 1500, .notes = "rotura"}));
  const auto request = lastRequest<stock::CreateAdjustmentRequest>("CreateAdjustment");
  // In the message an unset string and an empty one read the same, so this covers both ways of
  // leaving the location out.
  EXPECT_EQ(request.location_id(), "");
  EXPECT_EQ(request.created_by(), "");
  EXPECT_EQ(request.quantity(), 1500);
  EXPECT_EQ(request.movement_type(), "merma");
  EXPECT_EQ(created.id, "m1");
}

TEST_F(StockClientTest, QuantitiesBeyondTheWireAreRefusedUnsent) {
  // This is 4294967296, beyond 32 bits. Cut down to its low 32 bits it would become 0, and so
  // would its negative, so an unchecked conversion would send a plausible but wrong number.
  const int64_t tooBig = int64_t{1} << 32;
  EXPECT_TRUE(failureOf(client->createAdjustment({.storeId = "st1", .productId = "p1", .quantity = tooBig}))->is<StockException>());
  EXPECT_TRUE(failureOf(client->updateThreshold("r1", -tooBig)).has_value());
  EXPECT_TRUE(failureOf(client->transferLocationStock("r1", "A", "B", tooBig)).has_value());
  // The refusals came as failed futures like any server failure, yet no call was made.
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(StockClientTest, AMissingRowIsStockNotFound) {
  server.fail(stockPath("GetStockByProduct"), grpc::StatusCode::NOT_FOUND, "no row");
  // The status code picks the exception type and its Spanish message; the server's own "no row" is
  // not shown.
  const auto failure = failureOf(client->getStockByProduct("p1", "st1"));
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->is<StockNotFoundException>());
  EXPECT_EQ(failure->message(), "El producto no tiene inventario en esta tienda.");
  // The request is recorded even though the call failed, so its fields can still be checked.
  const auto request = lastRequest<stock::GetStockByProductRequest>("GetStockByProduct");
  EXPECT_EQ(request.product_id(), "p1");
  EXPECT_EQ(request.store_id(), "st1");
}

TEST_F(StockClientTest, CountsReadTheirStatusAndAppliedTime) {
  stock::ListStockCountsResponse answer;
  // "closed" has no status of its own on this side and is read back as open below.
  for (const char* status : {"applied", "closed", "cancelled"}) answer.add_counts()->set_status(status);
  answer.mutable_counts(0)->set_applied_at("2026-03-08T12:30:00-03:00");
  *answer.mutable_counts(0)->add_locations() = locationMessage("l1", "Bodega", "BOD");
  server.reply(stockPath("ListStockCounts"), answer);
  // The canned answer ignores this filter, which is how one call can return three different
  // statuses.
  const auto got = await(client->listStockCounts("st1", "open"));
  EXPECT_EQ(lastRequest<stock::ListStockCountsRequest>("ListStockCounts").page_size(), 50);
  ASSERT_EQ(got.counts.size(), 3);
  EXPECT_EQ(got.counts[0].status, StockCountStatus::applied);
  // 12:30 at three hours behind UTC is 15:30 UTC.
  EXPECT_EQ(got.counts[0].appliedAt, QDateTime(QDate(2026, 3, 8), QTime(15, 30), Qt::UTC));
  EXPECT_EQ(got.counts[0].locations.value(0).code, "BOD");
  EXPECT_EQ(got.counts[1].status, StockCountStatus::open);
  // A count that was not applied has an empty optional here, whereas a movement without its time
  // has an invalid QDateTime.
  EXPECT_FALSE(got.counts[1].appliedAt.has_value());
  EXPECT_EQ(got.counts[2].status, StockCountStatus::cancelled);
}

TEST_F(StockClientTest, TwoCallsTogetherBothReachTheServer) {
  server.reply(stockPath("GetStockStats"), stock::StockStatsResponse());
  server.reply(stockPath("ListStock"), stock::ListStockResponse());
  // Both calls are started before either is waited for, so neither may depend on the other having
  // ended.
  auto stats = client->getStockStats("st1");
  auto list = client->listStock("st1", "", "");
  EXPECT_FALSE(failureOf(stats));
  EXPECT_FALSE(failureOf(list));
  EXPECT_EQ(server.calls().size(), 2u);
}

}  // namespace
}  // namespace morvia::test
