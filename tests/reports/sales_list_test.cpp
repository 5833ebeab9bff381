// The sales list over the loopback server: pages, filters, superseded answers, a failed
// next page, and a session without an organisation.
#include "features/reports/presentation/providers/sales_list_notifier.h"
#include "report_fixture.h"
#include "test_helpers.h"

#include <mutex>

namespace morvia::test {
namespace {

// Holds ListSales calls open so that a test decides when, and in which order, they are answered.
// The mutex guards the list shared by the server's handler and the test.
class SalesListTest : public ReportFixture {
 protected:
  // Calls wait until the test answers them.
  void holdSales() {
    server.handle(kReportPath + "ListSales", [this](const std::shared_ptr<ServerCall>& call) {
      std::lock_guard lock(mutex);
      held.push_back(call);
    });
  }
  // Waits for call number i, counted from 0 in order of arrival. If it never comes, the
  // expectation fails and at() throws instead of reading past the end.
  std::shared_ptr<ServerCall> heldCall(size_t i) {
    EXPECT_TRUE(waitUntil([&] {
      std::lock_guard lock(mutex);
      return held.size() > i;
    }));
    std::lock_guard lock(mutex);
    return held.at(i);
  }
  // Builds count sales with ids from "s" + from, 100 cents each. The total is given separately, so
  // pageOf(0, 50, 120) is a first page with 70 sales still to come.
  static report::ListSalesResponse pageOf(int from, int count, int total) {
    report::ListSalesResponse r;
    for (int i = from; i < from + count; ++i)
      *r.add_sales() = saleItem("s" + std::to_string(i), "2026-11-13T14:00:00Z", 100);
    r.set_total(total);
    r.set_total_cents(100 * total);
    return r;
  }
  // Creating the notifier already sends the first request, so the server's handler must be set up
  // before this.
  std::unique_ptr<SalesListNotifier> make() { return std::make_unique<SalesListNotifier>(reports, scope, session); }

  std::mutex mutex;
  std::vector<std::shared_ptr<ServerCall>> held;
};

TEST_F(SalesListTest, OnlyTheLatestLoadIsShown) {
  holdSales();
  auto list = make();
  // The search is trimmed before it is sent, and it starts a second load while the first is still
  // waiting.
  list->setSearch("  15 ");
  auto first = heldCall(0);
  auto second = heldCall(1);
  // The two calls may reach the server in either order.
  if (first->received().request<report::ListSalesRequest>().search() == "15") std::swap(first, second);
  EXPECT_EQ(second->received().request<report::ListSalesRequest>().search(), "15");
  second->write(pageOf(100, 1, 1));
  second->finish();
  ASSERT_TRUE(waitUntil([&] { return list->state().kind == SalesListState::Kind::loaded; }));
  // The older answer arrives last, with three sales that would replace the right one if it were
  // accepted.
  first->write(pageOf(0, 3, 3));
  first->finish();
  // Gives the late answer time to be delivered; without this the checks could pass before it had
  // any chance to do harm.
  flushEvents();
  flushEvents();
  ASSERT_EQ(list->state().sales.size(), 1);
  EXPECT_EQ(list->state().sales[0].id, "s100");
  EXPECT_EQ(list->state().search, "15");
  EXPECT_TRUE(list->state().hasFilters());
}

TEST_F(SalesListTest, AFailedNextPageKeepsTheListAndAsksForTheSamePageAgain) {
  server.reply(kReportPath + "ListSales", pageOf(0, 50, 120));
  auto list = make();
  ASSERT_TRUE(waitUntil([&] { return list->state().kind == SalesListState::Kind::loaded; }));
  EXPECT_TRUE(list->state().hasMore());
  server.fail(kReportPath + "ListSales", grpc::StatusCode::UNAVAILABLE, "");
  list->loadMore();
  // The flag is set within loadMore itself, so the wait below can't end before the load has begun.
  EXPECT_TRUE(list->state().loadingMore);
  ASSERT_TRUE(waitUntil([&] { return !list->state().loadingMore; }));
  EXPECT_EQ(list->state().sales.size(), 50);
  server.reply(kReportPath + "ListSales", pageOf(50, 50, 120));
  list->loadMore();
  ASSERT_TRUE(waitUntil([&] { return list->state().sales.size() == 100; }));
  const auto calls = server.callsTo(kReportPath + "ListSales");
  // First page, failed page, repeated page: the failure isn't retried until loadMore is called
  // again, and the page number moves on only after a success.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].request<report::ListSalesRequest>().page(), 2);
  EXPECT_EQ(calls[2].request<report::ListSalesRequest>().page(), 2);
  EXPECT_EQ(list->state().total, 120);
}

// The held calls are numbered by the steps: 0 the first load, 1 the filter, 2 the next page, 3 the
// new store. Each is awaited before the next step, which keeps the numbers fixed.
TEST_F(SalesListTest, ANewScopeDropsTheFiltersAndANextPageOfTheOldList) {
  holdSales();
  auto list = make();
  heldCall(0)->write(pageOf(0, 50, 120));
  heldCall(0)->finish();
  ASSERT_TRUE(waitUntil([&] { return list->state().kind == SalesListState::Kind::loaded; }));
  list->setOnlyDiscounted(true);
  heldCall(1)->write(pageOf(0, 50, 120));
  heldCall(1)->finish();
  ASSERT_TRUE(waitUntil([&] { return list->state().onlyDiscounted; }));
  list->loadMore();
  auto staleMore = heldCall(2);
  scope->setStore("st-9");
  auto fresh = heldCall(3);
  const auto request = fresh->received().request<report::ListSalesRequest>();
  EXPECT_EQ(request.store_id(), "st-9");
  EXPECT_FALSE(request.only_discounted());
  EXPECT_EQ(request.page(), 1);
  // The old page is answered while the new load is still open; if it were accepted, its 50 rows
  // would end up in the new store's list.
  staleMore->write(pageOf(50, 50, 120));
  staleMore->finish();
  fresh->write(pageOf(200, 2, 2));
  fresh->finish();
  ASSERT_TRUE(waitUntil([&] { return list->state().kind == SalesListState::Kind::loaded; }));
  flushEvents();
  EXPECT_EQ(list->state().sales.size(), 2);
  EXPECT_FALSE(list->state().hasFilters());
}

TEST_F(SalesListTest, NoOrganisation) {
  // Must come before make(), because the first load runs on creation; it fails at once and sends
  // nothing to the server.
  signIn("");
  auto list = make();
  EXPECT_EQ(list->state().kind, SalesListState::Kind::failure);
  EXPECT_EQ(list->state().message, "Sesión sin organización.");
  EXPECT_TRUE(server.callsTo(kReportPath + "ListSales").empty());
}

}  // namespace
}  // namespace morvia::test
