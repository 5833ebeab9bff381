// The sale upload against the loopback test server on a real SQLite file: which sales
// a pass sends and how each answer marks them, the run around it (status light, report
// of the tax documents, the 5 s retry on the fake clock), what one request carries, and
// that neither a lost answer nor a pass cut short duplicates or loses a sale.
#include "sync_push_fixture.h"

#include "database/app_database.h"
#include "database/database_providers.h"
#include "features/sync/domain/sale_sync_services.h"
#include "features/sync_engine/data/push/sale_sync_notifier_impl.h"
#include "features/sync_engine/data/push/sale_sync_service.h"
#include "features/sync_engine/data/sync_push_bindings.h"
#include "proto/sale.pb.h"

#include <QtCore/QTimeZone>

#include <atomic>

namespace morvia::test {
namespace {

// Drives the upload at two levels. `syncOnce` and `retry` go through the notifier, which adds the
// status light, the report and the retry timer around a pass; other tests call `syncPending` on
// the service directly, whose result tells whether the pass got through to its end. A sale that
// the server refuses does not by itself make that result false.
class SaleUploadTest : public SyncPushTest {
 protected:
  void SetUp() override {
    SyncPushTest::SetUp();
    bindSyncPush(scope);
    // The machine starts online; an offline run would call nothing, and the upload tests would
    // have nothing to check.
    monitor->answerChecks({QStringLiteral("wifi")});
  }
  // The provider hands out the interface, while `retryArmed` and `isBusy` are needed from the
  // implementation. A cast to a reference throws if something else is bound, so it cannot yield
  // null.
  SaleSyncNotifierImpl& notifier() {
    return dynamic_cast<SaleSyncNotifierImpl&>(*scope.read(saleSyncNotifierProvider));
  }
  // Waits for the run to end. A sale that could not be sent is no failure of the run: it shows in
  // the sale's status and in the armed retry.
  void syncOnce() { ASSERT_FALSE(failureOf(notifier().sync())); }
  // Lets the retry timer fire and waits for the run it starts.
  void retry() {
    // Without an armed timer, advancing the clock would start nothing and the checks after it
    // would look at the old state.
    ASSERT_TRUE(notifier().retryArmed());
    clock->advance(SaleSyncNotifierImpl::kRetryMs);
    ASSERT_TRUE(waitUntil([&] { return !notifier().isBusy(); }));
    flushEvents();
  }
};

TEST_F(SaleUploadTest, AnUnreachableServerStopsThePassAtThatSaleAndTheRetryFinishesIt) {
  // The second argument sets the sale's age, so s1 is the oldest and the server's third call is
  // for s3.
  for (int i = 1; i <= 5; ++i) addSale(QStringLiteral("s%1").arg(i), i);
  sales.failCall(3, grpc::StatusCode::UNAVAILABLE);

  syncOnce();
  EXPECT_EQ(serverIdOf("s1"), "srv-1");
  EXPECT_EQ(syncStatusOf("s1"), "synced");
  EXPECT_EQ(syncStatusOf("s2"), "synced");
  EXPECT_EQ(syncStatusOf("s3"), "failed");
  EXPECT_EQ(syncStatusOf("s4"), "pending") << "later sales are not touched";
  EXPECT_EQ(syncStatusOf("s5"), "pending");
  // The calls were for s1, s2 and the failing s3. The pass stops there, so s4 and s5 keep
  // "pending" instead of being marked "failed".
  EXPECT_EQ(sales.calls(), 3);
  EXPECT_EQ(dte->reportRuns, 0) << "no report after a pass cut short";
  EXPECT_EQ(statusLight("SALE_SYNC_STATUS"), "ERROR");
  EXPECT_EQ(queryOne("SELECT name FROM app_status WHERE code = 'SALE_SYNC_STATUS'"), "Sincronización de Ventas");
  EXPECT_TRUE(notifier().retryArmed());

  // One millisecond short of the delay, which pins the moment of the retry; `retry` then advances
  // the clock by the full delay.
  clock->advance(SaleSyncNotifierImpl::kRetryMs - 1);
  EXPECT_EQ(sales.calls(), 3) << "not before 5 s";
  retry();
  for (const char* id : {"s1", "s2", "s3", "s4", "s5"}) EXPECT_EQ(syncStatusOf(id), "synced") << id;
  // The retry sends s3, s4 and s5. The two that were already synced are not sent again, so each
  // sale is listed once.
  EXPECT_EQ(sales.storedIds(), (std::vector<std::string>{"s1", "s2", "s3", "s4", "s5"}));
  EXPECT_EQ(dte->reportRuns, 1);
  EXPECT_EQ(statusLight("SALE_SYNC_STATUS"), "OK");
  EXPECT_FALSE(notifier().retryArmed()) << "nothing left: no more retries";
}

TEST_F(SaleUploadTest, AnAnswerLostAfterTheServerStoredTheSaleEndsWithOneSaleOnTheServer) {
  addSale("s1", 1);
  // The server stores the sale but the client gets no answer, so the client cannot tell this from
  // a sale that never arrived.
  sales.dropAnswerOf(1);

  syncOnce();
  EXPECT_EQ(syncStatusOf("s1"), "failed");
  EXPECT_EQ(sales.storedIds(), std::vector<std::string>{"s1"}) << "the server kept it";

  retry();
  // The sale is sent again with the same id, which the server recognises and refuses as already
  // existing. The client takes that refusal as proof that the sale arrived.
  EXPECT_EQ(sales.calls(), 2);
  EXPECT_EQ(sales.storedIds(), std::vector<std::string>{"s1"}) << "exactly one sale on the server";
  EXPECT_EQ(syncStatusOf("s1"), "synced");
  // A conflict brings no server id, so one is formed from "conflict-" and the sale's own id. The
  // column is filled and the sale is not due again.
  EXPECT_EQ(serverIdOf("s1"), "conflict-s1");
  auto count = scope.read(pendingSyncCountProvider);
  EXPECT_TRUE(waitUntil([&] { return count->count() == std::optional<int64_t>(0); })) << "no longer counted";
  EXPECT_FALSE(notifier().retryArmed());
}

TEST_F(SaleUploadTest, EachAnswerMarksItsSale) {
  struct Case {
    const char* name;
    grpc::StatusCode code;
    const char* status;
    const char* serverId;
    // Whether the next sale is still sent after this answer. A conflict, an invalid argument and
    // an internal error let the pass go on; an expired deadline and a missing login end it.
    bool passGoesOn;
  };
  const Case cases[] = {
      {"conflict", grpc::StatusCode::ALREADY_EXISTS, "synced", "conflict-a", true},
      {"invalid", grpc::StatusCode::INVALID_ARGUMENT, "failed", "NULL", true},
      {"internal", grpc::StatusCode::INTERNAL, "failed", "NULL", true},
      {"deadline", grpc::StatusCode::DEADLINE_EXCEEDED, "failed", "NULL", false},
      {"unauthenticated", grpc::StatusCode::UNAUTHENTICATED, "failed", "NULL", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Payments and lines are removed before the sales they refer to, so no row is left pointing at
    // a deleted sale.
    exec("DELETE FROM local_payments");
    exec("DELETE FROM local_sale_items");
    exec("DELETE FROM local_sales");
    addSale("a", 1);
    addSale("b", 2);
    // A new store takes over the path for each case, so its call count starts again and call 1 is
    // the one for sale "a".
    SaleStore fresh(server);
    fresh.failCall(1, c.code, "rechazada");
    // Goes to the service directly, which leaves the notifier's retry timer out of the table of
    // cases.
    const bool complete = await(scope.read(saleSyncServiceProvider)->syncPending());
    // True even where "a" ended as "failed": the result speaks of the pass reaching its end, not
    // of each sale being accepted.
    EXPECT_EQ(complete, c.passGoesOn);
    EXPECT_EQ(syncStatusOf("a"), c.status);
    EXPECT_EQ(serverIdOf("a"), c.serverId);
    // Sale "b" shows whether the pass went on: it is sent and synced, or left at "pending" without
    // having been tried.
    EXPECT_EQ(syncStatusOf("b"), c.passGoesOn ? "synced" : "pending");
  }
}

TEST_F(SaleUploadTest, AnAnswerWithoutTheServersIdLeavesTheSaleUnsent) {
  addSale("a", 1);
  // Replaces the answer of the fixture's store on the same path with a success whose id is empty.
  server.reply(SaleStore::kPath, sale::CreateSaleResponse());  // OK, but no id
  // An answer without an id concerns this one sale: it is marked "failed", but the pass still
  // counts as complete.
  EXPECT_TRUE(await(scope.read(saleSyncServiceProvider)->syncPending()));
  EXPECT_EQ(syncStatusOf("a"), "failed");
  EXPECT_EQ(serverIdOf("a"), "NULL");
  // Constructing another store puts a normal answer back on the path. "failed" is a state that is
  // still due, so the sale goes out again.
  SaleStore answering(server);
  EXPECT_TRUE(await(scope.read(saleSyncServiceProvider)->syncPending()));
  EXPECT_EQ(syncStatusOf("a"), "synced") << "the next pass sends it again";
}

TEST_F(SaleUploadTest, OnlyCompletedPendingOrFailedSalesAreSentOldestFirst) {
  // Inserted before the older sale, so the expected order must come from the sales' times and not
  // from the order of insertion.
  addSale("late", 9);
  addSale("early", 1, QStringLiteral("completed"), QStringLiteral("failed"));
  // Its sync status is "pending", but the sale itself is still open and must not be uploaded until
  // it is completed.
  addSale("open", 2, QStringLiteral("active"));
  addSale("done", 3, QStringLiteral("completed"), QStringLiteral("synced"));
  EXPECT_TRUE(await(scope.read(saleSyncServiceProvider)->syncPending()));
  EXPECT_EQ(sales.storedIds(), (std::vector<std::string>{"early", "late"}));
  EXPECT_EQ(syncStatusOf("open"), "pending");
}

TEST_F(SaleUploadTest, WithNothingPendingTheRunReportsAndArmsARetryOnlyForUnreportedDocuments) {
  syncOnce();
  // The report runs although there was no sale to send, since documents can be waiting on their
  // own.
  EXPECT_EQ(dte->reportRuns, 1);
  EXPECT_EQ(statusLight("SALE_SYNC_STATUS"), "OK");
  EXPECT_FALSE(notifier().retryArmed());

  dte->unreported = true;
  syncOnce();
  EXPECT_TRUE(notifier().retryArmed()) << "a document still unreported keeps the retry going";
  dte->unreported = false;
  retry();
  // Two direct runs and one retry, with one report in each.
  EXPECT_EQ(dte->reportRuns, 3);
  EXPECT_FALSE(notifier().retryArmed());
}

TEST_F(SaleUploadTest, OfflineTheRunCallsNothingAndKeepsRetryingUntilTheSalesAreGone) {
  auto online = scope.read(isOnlineProvider);
  // Reported as a change after the fixture's "wifi", so the run starts while the machine is known
  // to be offline.
  monitor->report({QStringLiteral("none")});
  ASSERT_FALSE(online->isOnline());
  addSale("s1", 1);

  syncOnce();
  EXPECT_EQ(sales.calls(), 0);
  EXPECT_EQ(dte->reportRuns, 0);
  // The light shows the error even though no call was tried, because a sale is still waiting.
  EXPECT_EQ(statusLight("SALE_SYNC_STATUS"), "ERROR");
  // Each offline run arms the timer again; the second `retry` would fail at its first check if it
  // did not.
  retry();
  retry();
  EXPECT_EQ(sales.calls(), 0);
  EXPECT_TRUE(notifier().retryArmed());

  monitor->report({QStringLiteral("ethernet")});
  // No call to `sync` is needed after the network returns: the retry that was already armed sends
  // the sale.
  retry();
  EXPECT_EQ(syncStatusOf("s1"), "synced");
  EXPECT_EQ(statusLight("SALE_SYNC_STATUS"), "OK");
  EXPECT_FALSE(notifier().retryArmed());
}

TEST_F(SaleUploadTest, ACallDuringARunReturnsAtOnceAndSendsNothing) {
  addSale("s1", 1);
  // Keeps the call open on the server, so the first run stays busy for as long as the test needs.
  server.hold(SaleStore::kPath);
  QFuture<void> first = notifier().sync();
  // The second call must come while the first is truly on the wire, so the test waits until the
  // server has it.
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(SaleStore::kPath).size() == 1; }));
  QFuture<void> second = notifier().sync();
  EXPECT_TRUE(second.isFinished()) << "the second call does not wait";
  // Ends the held call so that the first run can finish. `failureOf` then waits for that run,
  // which ends without failure although the server was unavailable.
  for (const auto& call : server.openCalls()) call->finish(grpc::Status(grpc::StatusCode::UNAVAILABLE, ""));
  EXPECT_FALSE(failureOf(first));
  // Still one call: the second request was dropped, not queued to run after the first.
  EXPECT_EQ(server.callsTo(SaleStore::kPath).size(), 1u);
  EXPECT_FALSE(notifier().isBusy());
}

TEST_F(SaleUploadTest, TheRequestCarriesTheStoredSaleLinesPaymentsAndPromotions) {
  // The sale time, the customer and the shift are left out on purpose, to check what the request
  // carries in place of missing values.
  exec(QStringLiteral("INSERT INTO local_sales (id, store_id, device_id, status, total_cents, total_net_cents, "
                      "total_exempt_cents, tax_cents, discount_cents, created_at, updated_at) VALUES "
                      "('s1', 'store-1', 'dev-9', 'completed', 500000, 400000, 20000, 80000, 1500, %1, %1)")
           .arg(at(10, 5)));
  // Three lines in creation order: a weighed product without a unit, an hourly
  // service, and a product whose promotion line points at a line that is gone.
  exec(QStringLiteral("INSERT INTO local_sale_items (id, sale_id, product_id, product_name, product_sku, "
                      "unit_price_cents, quantity, weight_qty, line_total_cents, created_at) VALUES "
                      "('i1', 's1', 'p-7', 'Queso', 'Q7', 899000, 1, 0.25, 224750, %1)")
           .arg(at(10, 1)));
  // An hourly service of 1.5 hours: 1000000 x 1.5 is 1500000, less the manual discount of 500
  // gives 1499500. The stored unit "h" goes out as "hora".
  exec(QStringLiteral("INSERT INTO local_sale_items (id, sale_id, product_id, product_name, product_sku, service_id, "
                      "service_name, unit_price_cents, quantity, weight_qty, weight_unit, manual_discount_cents, "
                      "manual_discount_reason, line_total_cents, created_at) VALUES ('i2', 's1', '', '', '', 'sv-1', "
                      "'Lavado', 1000000, 1, 1.5, 'h', 500, 'cliente frecuente', 1499500, %1)")
           .arg(at(10, 2)));
  // Sold by count and so without a weight: 3 x 100000 less the promotion's 1000 gives 299000.
  exec(QStringLiteral("INSERT INTO local_sale_items (id, sale_id, product_id, product_name, product_sku, "
                      "unit_price_cents, quantity, promo_discount_cents, is_tax_exempt, line_total_cents, created_at) "
                      "VALUES ('i3', 's1', 'p-8', 'Leche', 'L8', 100000, 3, 1000, 1, 299000, %1)")
           .arg(at(10, 3)));
  // The two payments, 300000 and 200000, add up to the sale's total of 500000.
  exec("INSERT INTO local_payments (id, sale_id, method, amount_cents, reference, created_at) VALUES "
       "('pay1', 's1', 'card_debit', 300000, 'op-77', 0), ('pay2', 's1', 'cash', 200000, NULL, 0)");
  exec(QStringLiteral("INSERT INTO local_sale_promotions (id, sale_id, promotion_id, name, reward_type, "
                      "discount_cents, applied_at) VALUES ('sp1', 's1', 'promo-1', '3x2', 'free_items', 1000, %1)")
           .arg(at(10, 4)));
  exec("INSERT INTO local_sale_promotion_items (id, sale_promotion_id, sale_item_id, discount_cents, free_qty) "
       "VALUES ('spi1', 'sp1', 'i3', 1000, 1.0)");
  // Gives the stray promotion line below a sale line that belongs to another sale. That sale is
  // "active", so the pass does not send it.
  addSale("other", 0, QStringLiteral("active"));
  exec("INSERT INTO local_sale_promotion_items (id, sale_promotion_id, sale_item_id, discount_cents, free_qty) "
       "VALUES ('spi2', 'sp1', 'other-i1', 50, 0)");

  ASSERT_TRUE(await(scope.read(saleSyncServiceProvider)->syncPending()));
  // Taken from what the server stored, so the checks cover the request after its trip over the
  // wire.
  const sale::CreateSaleRequest sent = sales.stored("s1");
  EXPECT_EQ(sent.device_id(), "dev-9");
  // `created_at` is stored in whole seconds, while the request carries ISO text with milliseconds
  // in UTC.
  EXPECT_EQ(sent.sold_at(), QDateTime::fromSecsSinceEpoch(at(10, 5)).toUTC().toString(Qt::ISODateWithMs).toStdString())
      << "without a sale time the creation time goes, in UTC";
  // Absent values go out as empty strings, here for the customer and below for the shift.
  EXPECT_EQ(sent.customer_id(), "");
  EXPECT_EQ(sent.shift_local_id(), "");
  EXPECT_EQ(sent.total_exempt_cents(), 20000);
  EXPECT_EQ(sent.discount_cents(), 1500);
  ASSERT_EQ(sent.items_size(), 3);
  EXPECT_EQ(sent.items(0).product_id(), "p-7");
  EXPECT_EQ(sent.items(0).weight_unit(), "unit") << "a weighed line without a stored unit";
  EXPECT_DOUBLE_EQ(sent.items(0).weight_qty(), 0.25);
  EXPECT_EQ(sent.items(1).product_id(), "") << "a service line sends no product";
  EXPECT_EQ(sent.items(1).service_id(), "sv-1");
  EXPECT_EQ(sent.items(1).weight_unit(), "hora");
  EXPECT_EQ(sent.items(1).manual_discount_reason(), "cliente frecuente");
  // A line without a weight gets no unit; the fallback "unit" is for weighed lines alone.
  EXPECT_EQ(sent.items(2).weight_unit(), "");
  EXPECT_EQ(sent.items(2).quantity(), 3);
  EXPECT_EQ(sent.items(2).promo_discount_cents(), 1000);
  ASSERT_EQ(sent.payments_size(), 2);
  ASSERT_EQ(sent.promotions_size(), 1);
  EXPECT_EQ(sent.promotions(0).reward_type(), "free_items");
  ASSERT_EQ(sent.promotions(0).items_size(), 1) << "the line pointing at a missing sale line is left out";
  // The promotion refers to a line by its zero-based position among the items sent, not by its
  // local id. Line i3 is third in creation order, hence 2. Changing the order of the items without
  // these indexes would move the discount to another product.
  EXPECT_EQ(sent.promotions(0).items(0).item_index(), 2);
  EXPECT_DOUBLE_EQ(sent.promotions(0).items(0).free_qty(), 1.0);
}

// A sale written before the counter stated discounts in whole pesos: $999,50 off a $990
// and a $750 line, stored as 56850 and 43100 while the ticket said -$999 and the total is
// $741. The upload states the discounts the customer got, so the lines add up.
TEST_F(SaleUploadTest, DiscountsStoredWithCentsAreSentInTheWholePesosThatAddUpToTheTotal) {
  // The discount is stored as 99950, but the prices of 99000 and 75000 less the total of 74100
  // leave 99900. The 50 cents between them are what the upload has to take out.
  exec(QStringLiteral("INSERT INTO local_sales (id, store_id, device_id, status, total_cents, total_net_cents, "
                      "tax_cents, discount_cents, created_at, updated_at) VALUES "
                      "('s1', 'store-1', 'dev-9', 'completed', 74100, 62300, 11800, 99950, %1, %1)")
           .arg(at(10, 5)));
  // The line totals already hold whole pesos: 99000 - 42200 is 56800, against a stored discount of
  // 56850, while 75000 - 31900 is exactly the stored 43100.
  exec(QStringLiteral("INSERT INTO local_sale_items (id, sale_id, product_id, product_name, product_sku, "
                      "unit_price_cents, quantity, promo_discount_cents, line_total_cents, created_at) VALUES "
                      "('i1', 's1', 'p-1', 'Café', 'C1', 99000, 1, 56850, 42200, %1), "
                      "('i2', 's1', 'p-2', 'Té', 'T2', 75000, 1, 43100, 31900, %2)")
           .arg(at(10, 1))
           .arg(at(10, 2)));
  exec(QStringLiteral("INSERT INTO local_sale_promotions (id, sale_id, promotion_id, name, reward_type, "
                      "discount_cents, applied_at) VALUES ('sp1', 's1', 'fix', 'Descuento', 'fixed_amount', 99950, %1)")
           .arg(at(10, 4)));
  // The promotion's lines repeat the stored amounts, so they need the same correction as the sale
  // lines or the two would disagree in the request.
  exec("INSERT INTO local_sale_promotion_items (id, sale_promotion_id, sale_item_id, discount_cents, free_qty) "
       "VALUES ('spi1', 'sp1', 'i1', 56850, 0), ('spi2', 'sp1', 'i2', 43100, 0)");

  ASSERT_TRUE(await(scope.read(saleSyncServiceProvider)->syncPending()));
  const sale::CreateSaleRequest sent = sales.stored("s1");
  ASSERT_EQ(sent.items_size(), 2);
  EXPECT_EQ(sent.items(0).promo_discount_cents(), 56800);
  EXPECT_EQ(sent.items(1).promo_discount_cents(), 43100);
  // The sum of the corrected line discounts, 56800 + 43100, and not the stored 99950.
  EXPECT_EQ(sent.discount_cents(), 99900);
  // With the numbers above: 99000 + 75000 - 99900 = 74100, the stored total. With 99950 the result
  // would be 50 short.
  EXPECT_EQ(sent.items(0).unit_price_cents() + sent.items(1).unit_price_cents() - sent.discount_cents(),
            sent.total_cents())
      << "the lines add up to the total";
  ASSERT_EQ(sent.promotions_size(), 1);
  // The correction runs through all levels: the promotion's total becomes 99900 and its two lines
  // carry the amounts of their sale lines.
  EXPECT_EQ(sent.promotions(0).discount_cents(), 99900);
  ASSERT_EQ(sent.promotions(0).items_size(), 2);
  EXPECT_EQ(sent.promotions(0).items(0).discount_cents(), 56800);
  EXPECT_EQ(sent.promotions(0).items(1).discount_cents(), 43100);
}

TEST_F(SaleUploadTest, ThePendingCountFollowsTheSalesTable) {
  auto count = scope.read(pendingSyncCountProvider);
  // The count is empty until the first query has answered, which is not the same as a count of 0.
  ASSERT_TRUE(waitUntil([&] { return count->count().has_value(); }));
  EXPECT_EQ(*count->count(), 0);
  addSale("s1", 1);
  addSale("s2", 2, QStringLiteral("completed"), QStringLiteral("failed"));
  addSale("s3", 3, QStringLiteral("active"));
  // Two of the three sales count: the pending one and the failed one. The active sale is not
  // completed and so is not due. The count follows the table on its own, hence the wait.
  ASSERT_TRUE(waitUntil([&] { return count->count() == std::optional<int64_t>(2); }));
  syncOnce();
  EXPECT_TRUE(waitUntil([&] { return count->count() == std::optional<int64_t>(0); }));
}

// A pass cut off while a call is on the wire (the program killed): what the reopened
// database holds is every sale, each either synced or still due.
TEST_F(SaleUploadTest, APassCutShortLosesNoSale) {
  for (int i = 1; i <= 4; ++i) addSale(QStringLiteral("s%1").arg(i), i);
  // The second call is never answered.
  auto calls = std::make_shared<std::atomic<int>>(0);
  server.handle(SaleStore::kPath, [calls](const std::shared_ptr<ServerCall>& call) {
    if (++*calls == 2) return;  // held open until the client goes away
    sale::CreateSaleResponse response;
    response.set_id("srv-" + std::to_string(calls->load()));
    call->write(response);
    call->finish();
  });
  QFuture<void> run = notifier().sync();
  // Sales go out one at a time, so a second call means that s1 has been answered and marked while
  // s2 is on the wire.
  ASSERT_TRUE(waitUntil([&] { return calls->load() == 2; }));
  scope.dispose();  // the database closes under the running pass
  flushEvents();

  // A second scope on the same database file reads what was really written, without state left
  // over from the first one.
  Scope reopened;
  bindScope(reopened);
  auto db = reopened.read(db::appDatabaseProvider);
  const auto rows = await(db->read([](db::SqliteConnection& c) {
    QStringList out;
    db::Statement st = c.prepare(QStringLiteral("SELECT id, sync_status FROM local_sales ORDER BY id"));
    while (st.step()) out << st.text(0) + QLatin1Char('=') + st.text(1);
    return out;
  }));
  // s2 stays "pending" because no answer came back to mark it, so a later pass would send it
  // again. If the server had already stored it, the conflict answer would settle it without a
  // duplicate.
  EXPECT_EQ(rows, (QStringList{"s1=synced", "s2=pending", "s3=pending", "s4=pending"}));
  // The run was cut off with its scope and is deliberately not waited for.
  Q_UNUSED(run);
  reopened.dispose();
  flushEvents();
}

}  // namespace
}  // namespace morvia::test
