// Sales and payments, cash sessions and their totals.
#include "database/daos/cash_sessions_dao.h"
#include "database/daos/local_sales_dao.h"
#include "database/extensions/local_sale_item_x.h"
#include "db_fixture.h"

using namespace morvia;
using namespace morvia::db;
using namespace morvia::db::test;

namespace {

// Both DAOs are taken from the one database of the fixture, so a sale written through sales() can
// be attached to a session through cash() and read back from either side.
class SalesTest : public DbTest {
 protected:
  LocalSalesDao& sales() { return db().localSalesDao(); }
  CashSessionsDao& cash() { return db().cashSessionsDao(); }

  // The sale is created and updated on day 1 at 10:minute, so `minute` is what puts sales in
  // order. No status is given: the row starts as "active" until completeSale() or voidSale()
  // changes it.
  void sale(const QString& id, const QString& device = "d1", const QString& store = "st1", int minute = 0) {
    get(sales().createSale(LocalSalesCompanion{.id = id, .storeId = store, .deviceId = device,
                                               .createdAt = at(1, 10, minute), .updatedAt = at(1, 10, minute)}));
  }
  // Each line costs 1000 per unit, so quantity 3 gives a line total of 3000. Lines are stamped at
  // 11:minute, which lets a test insert them in one order and expect them back in another.
  void line(const QString& id, const QString& saleId, const QString& product, qint64 qty, int minute = 0) {
    get(sales().upsertSaleItem(LocalSaleItemsCompanion{.id = id, .saleId = saleId, .productId = product,
                                                       .productName = "Producto " + product, .productSku = product,
                                                       .unitPriceCents = 1000, .quantity = qty, .lineTotalCents = 1000 * qty,
                                                       .createdAt = at(1, 11, minute)}));
  }
  // Keeps the order the query answered in, so comparing the result checks the sorting as well as
  // which sales are pending.
  QStringList pendingIds() {
    QStringList out;
    for (const auto& s : get(sales().findPendingSales())) out << s.sale.id;
    return out;
  }
};

TEST_F(SalesTest, EmptyTableAnswersNothing) {
  EXPECT_FALSE(get(sales().findActiveSale("d1")));
  EXPECT_FALSE(get(sales().lastCompletedSale()));
  EXPECT_TRUE(get(sales().findPendingSales()).isEmpty());
  EXPECT_EQ(get(sales().pendingSyncCount()), 0);
  EXPECT_TRUE(get(sales().topSoldProducts("st1")).isEmpty());
}

// "new" (10:05) must win over "old" (10:00), while "other" (10:09) is later still but belongs to
// d2. Line l2 goes in before l1 with a later time, so plain insertion order would not pass.
TEST_F(SalesTest, ActiveSaleIsTheNewestOfTheDeviceWithItsLinesInOrder) {
  sale("old", "d1", "st1", 0);
  sale("new", "d1", "st1", 5);
  sale("other", "d2", "st1", 9);
  line("l2", "new", "p2", 1, 2);
  line("l1", "new", "p1", 1, 1);
  line("l1", "new", "p1", 3, 1);  // the same id again replaces the line
  auto active = get(sales().findActiveSale("d1"));
  ASSERT_TRUE(active);
  EXPECT_EQ(active->sale.id, "new");
  ASSERT_EQ(active->items.size(), 2);
  EXPECT_EQ(active->items[0].id, "l1");
  // The second write of l1 replaces the quantity, 1 becoming 3; adding the two up would give 4.
  EXPECT_EQ(active->items[0].quantity, 3);
  get(sales().deleteItem("l2"));
  EXPECT_EQ(get(sales().getItemsForSale("new")).size(), 1);
  // Unlike upsertSaleItem(), createSale() is a plain insert: a second sale with a used id fails
  // instead of overwriting the first. The call after this one leaves the id out altogether, which
  // is refused too.
  EXPECT_TRUE(failureOf(sales().createSale(LocalSalesCompanion{.id = "new", .storeId = "s", .deviceId = "d",
                                                               .createdAt = at(1), .updatedAt = at(1)})))
      << "an existing id is refused";
  EXPECT_TRUE(failureOf(sales().createSale(LocalSalesCompanion{.storeId = "s", .deviceId = "d",
                                                               .createdAt = at(1), .updatedAt = at(1)})));
}

// Puts one sale in each state that matters: a completed, b completed with a failed upload, c
// completed and uploaded, v voided, and "open" left active. Only a and b may count as pending.
TEST_F(SalesTest, PendingRuleFollowsStatusAndSyncStatus) {
  int minute = 0;
  for (const char* id : {"a", "b", "c", "v", "open"}) sale(id, "d1", "st1", minute++);
  // Moves the clock to a moment that no sale was created or sold at, so a stamp of day 2, 12:00
  // can only come from the DAO reading the clock.
  clock().setNow(at(2, 12));
  get(sales().completeSale("a", at(2, 9)));
  get(sales().completeSale("b", at(2, 10)));
  get(sales().completeSale("c", at(2, 8)));
  get(sales().voidSale("v"));
  get(sales().markFailed("b"));
  get(sales().markSynced("c", "srv-c"));
  // c was sold at 8:00, before a (9:00) and b (10:00), so it would head the list if uploaded sales
  // were not left out.
  EXPECT_EQ(pendingIds(), (QStringList{"a", "b"})) << "completed and pending or failed, oldest first";
  EXPECT_EQ(get(sales().pendingSyncCount()), 2);

  auto voided = get(sales().getById("v"));
  EXPECT_EQ(voided->status, "voided");
  EXPECT_EQ(voided->soldAt, at(2, 12)) << "voiding stamps the time it happened";
  auto synced = get(sales().getById("c"));
  EXPECT_EQ(synced->shiftId, QString(""));
  EXPECT_EQ(synced->serverId, "srv-c");
  EXPECT_EQ(synced->updatedAt, at(2, 12));
  // b was sold at 10:00, a at 9:00 and c at 8:00. The voided sale carries a later sold_at, 12:00,
  // so the query has to filter on status and not just take the largest time.
  EXPECT_EQ(get(sales().lastCompletedSale())->id, "b") << "newest sold_at among completed sales of any device";
}

// Three separate updates hit the same row, and each must leave the others' columns alone. The
// final read therefore finds all their values together, next to the untouched status and creation
// time.
TEST_F(SalesTest, UpdatesWriteOnlyTheirColumns) {
  sale("s");
  clock().setNow(at(3, 15));
  get(sales().updateSaleTotals(
      "s", {.totalCents = 11900, .taxCents = 1900, .discountCents = 100, .totalNetCents = 10000, .totalExemptCents = 0}));
  get(sales().setDocType("s", "factura"));
  get(sales().setCustomer("s", QString("c1")));
  auto s = get(sales().getById("s"));
  EXPECT_EQ(s->totalCents, 11900);
  EXPECT_EQ(s->taxCents, 1900);
  EXPECT_EQ(s->discountCents, 100);
  EXPECT_EQ(s->totalNetCents, 10000);
  EXPECT_EQ(s->docType, "factura");
  EXPECT_EQ(s->customerId, "c1");
  EXPECT_EQ(s->status, "active");
  EXPECT_EQ(s->createdAt, at(1, 10));
  // None of the updates is given a time: updated_at follows the clock set above, while created_at
  // stays at day 1.
  EXPECT_EQ(s->updatedAt, at(3, 15));
  get(sales().setCustomer("s", std::nullopt));
  // Passing nullopt writes NULL over "c1"; it does not mean "leave the customer as it is".
  EXPECT_FALSE(get(sales().getById("s"))->customerId);
  get(sales().markFailed("missing"));  // an unknown id changes nothing and fails nothing
}

// Every line that must not count has a quantity large enough to reach the top of the list, so a
// missing filter on store, status or empty product id shows up in the ranking.
TEST_F(SalesTest, TopSoldProductsCountsCompletedSalesOfTheStoreAndCapsAt12) {
  sale("s1", "d1", "st1");
  sale("s2", "d2", "st1");
  sale("other", "d1", "st2");
  sale("open", "d1", "st1");
  // The number is padded to two digits, giving p00 to p13, so that line "y" below adds to the same
  // product as i = 0. Quantities run from 1 for p00 to 14 for p13.
  for (int i = 0; i < 14; ++i) line(QString("x%1").arg(i), "s1", QString("p%1").arg(i, 2, 10, QChar('0')), 1 + i);
  line("y", "s2", "p00", 50);
  // A line without a product id, in a completed sale of the right store. Its quantity of 99 would
  // beat the 51 of p00 if such lines were grouped like products.
  line("svc", "s2", "", 99);
  line("z", "other", "p01", 1000);
  line("w", "open", "p02", 1000);
  get(sales().completeSale("s1", at(1)));
  get(sales().completeSale("s2", at(1)));
  get(sales().completeSale("other", at(1)));
  const auto top = get(sales().topSoldProducts("st1"));
  // Fourteen products qualify and twelve are kept. The two cut off are p01 (2 sold) and p02 (3
  // sold), the same ones that have 1000 units in the other store's sale and in the open sale.
  ASSERT_EQ(top.size(), 12);
  EXPECT_EQ(top[0].productId, "p00") << "1 + 50";
  EXPECT_EQ(top[1].productId, "p13");
  for (const auto& row : top) EXPECT_FALSE(row.productId.isEmpty());
  // Compares the text of the query down to its indentation and line break, so reformatting the SQL
  // fails here even when the results stay the same.
  EXPECT_TRUE(LocalSalesDao::topSoldProductsSql().contains("      ORDER BY total_sold DESC\n"));
}

// Both watches deliver a first value on their own, before any write. After that the test waits for
// a value and not for a number of deliveries, because creating and completing the sale are
// separate writes and each may cause a re-run.
TEST_F(SalesTest, WatchedCountsFollowCommittedWrites) {
  Collector<qint64> pending(sales().watchPendingSyncCount(), &context_);
  Collector<std::optional<LocalSale>> last(sales().watchLastCompletedSale(), &context_);
  ASSERT_TRUE(pending.waitFor(1) && last.waitFor(1));
  EXPECT_EQ(pending.values.back(), 0);
  EXPECT_FALSE(last.values.back());
  sale("a");
  get(sales().completeSale("a", at(5)));
  // Every write to local_sales is answered, also those that leave a count unchanged.
  ASSERT_TRUE(morvia::test::waitUntil([&] { return !pending.values.empty() && pending.values.back() == 1; }));
  // The optional is tested before it is dereferenced, since the last delivery may still be the
  // empty one from before the sale was completed.
  ASSERT_TRUE(morvia::test::waitUntil([&] { return last.values.back() && last.values.back()->id == "a"; }));
  // A re-run still pending from the writes above may deliver 1 once more; the count
  // then follows the upload.
  get(sales().markSynced("a", "srv"));
  EXPECT_TRUE(morvia::test::waitUntil([&] { return pending.values.back() == 0; }));
}

TEST_F(SalesTest, PaymentsAreReplacedPerSaleInOneTransaction) {
  auto& payments = db().localPaymentsDao();
  auto pay = [&](const char* id, const char* saleId, qint64 amount) {
    return LocalPaymentsCompanion{.id = id, .saleId = saleId, .method = "cash", .amountCents = amount,
                                  .createdAt = at(1)};
  };
  get(payments.insertForSale("s", {pay("p1", "s", 500), pay("p2", "s", 700)}));
  get(payments.insertForSale("t", {pay("q1", "t", 100)}));
  EXPECT_EQ(get(payments.getBySale("s")).size(), 2);
  // A failing insert rolls back the delete: the sale keeps its payments.
  EXPECT_TRUE(failureOf(payments.insertForSale("s", {pay("p3", "s", 1), pay("q1", "s", 1)})));
  // p3 is new but q1 already belongs to sale t, so the second insert fails after the old payments
  // were deleted and p3 was written. Finding two rows shows that all of it was undone.
  EXPECT_EQ(get(payments.getBySale("s")).size(), 2);
  get(payments.insertForSale("s", {}));
  // An empty list is a valid replacement: the old payments are deleted and nothing is put in their
  // place. Those of sale t stay, because the delete is limited to the one sale.
  EXPECT_TRUE(get(payments.getBySale("s")).isEmpty());
  EXPECT_EQ(get(payments.getBySale("t")).size(), 1);
}

TEST(LocalSaleItemX, ItemNameOfProductAndServiceLines) {
  LocalSaleItem item;
  item.productName = "Pan";
  item.serviceName = "Corte";
  // The product name is "Pan" throughout, and the service id alone decides. Null and empty both
  // make it a product line, even with a service name present. With "svc" the service name is used,
  // and when that is missing the result is empty and does not fall back to "Pan".
  struct Case {
    std::optional<QString> serviceId;
    std::optional<QString> serviceName;
    QString expected;
  } cases[] = {{std::nullopt, "Corte", "Pan"}, {"", "Corte", "Pan"}, {"svc", "Corte", "Corte"}, {"svc", std::nullopt, ""}};
  for (const Case& c : cases) {
    item.serviceId = c.serviceId;
    item.serviceName = c.serviceName;
    EXPECT_EQ(itemName(item), c.expected);
  }
}

// ---------------------------------------------------------------- cash sessions

TEST_F(SalesTest, CurrentSessionIsTheLatestOpenedOfTheDevice) {
  EXPECT_FALSE(get(cash().currentSession("d1")));
  EXPECT_TRUE(get(cash().recentClosed("d1")).isEmpty());
  get(cash().open(LocalShiftsCompanion::insert("a", "st1", "d1", "u1", at(1, 8))));
  get(cash().open(LocalShiftsCompanion::insert("b", "st1", "d1", "u1", at(1, 9))));
  get(cash().open(LocalShiftsCompanion::insert("c", "st1", "d2", "u1", at(1, 10))));
  // a (8:00) and b (9:00) are open on d1 at the same time, which open() allows; the later opening
  // wins. c opened at 10:00 but on d2.
  EXPECT_EQ(get(cash().currentSession("d1"))->id, "b");
  EXPECT_EQ(get(cash().closeSession({.sessionId = "b", .closedAt = at(1, 18), .closedByCashierId = QString("u2"),
                                     .closedByCashierName = QString("Ana"), .countedCashCents = 10000,
                                     .expectedCashCents = 12500})), 1);
  const auto closed = get(cash().getById("b"));
  // The difference is counted minus expected: 10000 - 12500 = -2500, so missing cash is negative.
  // The caller passes only the two amounts.
  EXPECT_EQ(closed->differenceCents, -2500);
  EXPECT_EQ(closed->closedByCashierName, "Ana");
  // With b closed, the older session a, never closed, becomes the current one again.
  EXPECT_EQ(get(cash().currentSession("d1"))->id, "a");
  EXPECT_EQ(get(cash().recentClosed("d1")).size(), 1);
  // closeSession() returns the number of rows it changed, so an unknown session is told by 0 and
  // not by a failure. Opening with a used id, in contrast, fails.
  EXPECT_EQ(get(cash().closeSession({.sessionId = "missing", .closedAt = at(1, 18)})), 0);
  EXPECT_TRUE(failureOf(cash().open(LocalShiftsCompanion::insert("a", "st1", "d1", "u1", at(1, 8)))));
}

TEST_F(SalesTest, TotalsIgnoreOtherSalesAndMovementsAndLabelUnknownMethods) {
  EXPECT_EQ(get(cash().totalsFor("shift")), CashSessionTotals{});
  // "voided" and "active" are attached to the same shift as s1 and s2, so only their status can
  // keep them out of the totals. "elsewhere" is completed, so only its shift can.
  for (const char* id : {"s1", "s2", "voided", "active", "elsewhere"}) {
    sale(id);
    get(cash().attachSaleToSession(id, QString(id) == "elsewhere" ? QString("other") : QString("shift")));
  }
  get(sales().updateSaleTotals("s1", {.totalCents = 3000}));
  get(sales().updateSaleTotals("s2", {.totalCents = 2000}));
  get(sales().completeSale("s1", at(1)));
  get(sales().completeSale("s2", at(1)));
  get(sales().completeSale("elsewhere", at(1)));
  get(sales().voidSale("voided"));
  // Every payment carries a change of 500, so a sum that subtracted change would be off by 500 for
  // each payment.
  auto pay = [&](const char* id, const char* saleId, const char* method, qint64 amount) {
    return LocalPaymentsCompanion{.id = id, .saleId = saleId, .method = method, .amountCents = amount,
                                  .changeCents = 500, .createdAt = at(1)};
  };
  get(db().localPaymentsDao().insertForSale("s1", {pay("1", "s1", "cash", 1000), pay("2", "s1", "cash", 1000),
                                                   pay("3", "s1", "gift_card", 1000)}));
  get(db().localPaymentsDao().insertForSale("s2", {pay("4", "s2", "transfer", 2500)}));
  get(db().localPaymentsDao().insertForSale("voided", {pay("5", "voided", "cash", 9999)}));
  auto move = [&](const char* id, const char* kind, qint64 amount, const char* shift = "shift") {
    get(cash().registerMovement(LocalCashMovementsCompanion::insert(id, shift, kind, amount, "motivo", at(1))));
  };
  move("m1", "in", 700);
  move("m2", "out", 200);
  move("m3", "out", 100);
  // A movement that is neither "in" nor "out" must reach neither sum: in stays 700 and out stays
  // 200 + 100 = 300.
  move("m4", "adjust", 5000);
  move("m5", "in", 9999, "other");

  const CashSessionTotals t = get(cash().totalsFor("shift"));
  EXPECT_EQ(t.inCents, 700);
  EXPECT_EQ(t.outCents, 300);
  EXPECT_EQ(t.saleCount, 2);
  // Taken from the totals of the sales, 3000 + 2000, and not from their payments, which add up to
  // 5500 because s2 was paid with 2500.
  EXPECT_EQ(t.salesTotalCents, 5000);
  EXPECT_EQ(t.cashEquivalentCents, 2000) << "two cash payments add up; change is not subtracted";
  ASSERT_EQ(t.methods.size(), 3);
  // The methods come with the largest amount first: 2500, 2000, 1000. Labels and the cash flag of
  // the first two match the payment kinds seeded on creation; "gift_card" is not among those, so
  // its code serves as label and it does not count as cash.
  EXPECT_EQ(t.methods[0], (CashMethodTotal{"transfer", "Transferencia", 2500, false}));
  EXPECT_EQ(t.methods[1], (CashMethodTotal{"cash", "Efectivo", 2000, true}));
  EXPECT_EQ(t.methods[2], (CashMethodTotal{"gift_card", "gift_card", 1000, false}));

  // Passing nullopt detaches the sale from its session. The result is again the number of rows
  // changed.
  EXPECT_EQ(get(cash().attachSaleToSession("s1", std::nullopt)), 1);
  EXPECT_FALSE(get(sales().getById("s1"))->shiftLocalId);
}

TEST_F(SalesTest, PendingUploadsOfSessionsAndMovements) {
  get(cash().open(LocalShiftsCompanion::insert("a", "st1", "d1", "u1", at(1, 8))));
  get(cash().open(LocalShiftsCompanion::insert("b", "st1", "d1", "u1", at(1, 9))));
  get(cash().closeSession({.sessionId = "a", .closedAt = at(1, 12)}));
  get(cash().registerMovement(LocalCashMovementsCompanion::insert("m2", "a", "in", 1, "r", at(1, 11))));
  get(cash().registerMovement(LocalCashMovementsCompanion::insert("m1", "b", "in", 1, "r", at(1, 10))));
  // Generic over the row type, so the same helper serves sessions and movements; it keeps the
  // order of the query.
  auto idsOf = [](const auto& rows) {
    QStringList out;
    for (const auto& r : rows) out << r.id;
    return out;
  };
  EXPECT_EQ(idsOf(get(cash().pendingOpen())), (QStringList{"a", "b"}));
  EXPECT_EQ(idsOf(get(cash().pendingClose())), QStringList{"a"}) << "closed before its opening was uploaded: in both";
  // m2 was registered first but is stamped 11:00 against 10:00 for m1, so the list does not follow
  // the order of registration.
  EXPECT_EQ(idsOf(get(cash().pendingMovements())), (QStringList{"m1", "m2"}));
  // Opening and closing are marked separately, each by its own call, because they are uploaded
  // separately. After both, a is gone from the two lists while b still waits for its opening.
  EXPECT_EQ(get(cash().markOpenSynced("a", "srv-a", at(2))), 1);
  EXPECT_EQ(get(cash().markCloseSynced("a", at(2))), 1);
  EXPECT_EQ(get(cash().markMovementSynced("m2", at(2))), 1);
  EXPECT_EQ(idsOf(get(cash().pendingOpen())), QStringList{"b"});
  EXPECT_TRUE(get(cash().pendingClose()).isEmpty());
  EXPECT_TRUE(get(cash().pendingMovementsFor("a")).isEmpty());
  // The answer does not follow the order of the ids asked for, and an unknown id is left out
  // without a failure. A caller has to match rows by id, not by position.
  EXPECT_EQ(idsOf(get(cash().sessionsByIds({"b", "a", "zz"}))), (QStringList{"a", "b"}));
  EXPECT_TRUE(get(cash().sessionsByIds({})).isEmpty());
  EXPECT_EQ(get(cash().getById("a"))->serverId, "srv-a");
}

TEST_F(SalesTest, WatchedSessionAndMovements) {
  Collector<std::optional<LocalShift>> current(cash().watchCurrentSession("d1"), &context_);
  Collector<QList<LocalCashMovement>> moves(cash().watchMovementsFor("a"), &context_);
  ASSERT_TRUE(current.waitFor(1) && moves.waitFor(1));
  EXPECT_FALSE(current.values.back());
  get(cash().open(LocalShiftsCompanion::insert("a", "st1", "d1", "u1", at(1, 8))));
  ASSERT_TRUE(current.waitFor(2));
  EXPECT_EQ(current.values.back()->id, "a");
  get(cash().registerMovement(LocalCashMovementsCompanion::insert("m", "a", "out", 5, "r", at(1, 9))));
  ASSERT_TRUE(moves.waitFor(2));
  EXPECT_EQ(moves.values.back().size(), 1);
  // Exactly two deliveries, the empty one and the opened session. An exact count works here
  // because the movement goes to a table that this watch does not depend on.
  EXPECT_EQ(current.values.size(), 2u) << "a movement does not re-emit the session";
}

}  // namespace
