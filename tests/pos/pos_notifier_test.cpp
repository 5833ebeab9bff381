// Building the cart: which lines merge, what every change leaves in the database, the
// promotions refresh, and overlapping operations that must not lose a line.
#include "pos_fixture.h"

#include "database/daos/local_sales_dao.h"
#include "database/daos/tax_document_daos.h"
#include "features/pos/domain/sale_quantity.h"
#include "platform/future.h"

#include <limits>

namespace morvia {
namespace {

using db::test::failureOf;
using db::test::get;
using db::test::RawFile;

// Starts every test with an initialised notifier and an empty cart. Promotions, the organisation
// or the tax settings are changed after that, so these tests also rely on the notifier looking
// them up later than init.
class PosNotifierTest : public test::PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    makeNotifier();
  }
  // Renders the cart in line order, one string a line: "p1x2" is two units, "p1~0.5" a weighed or
  // hourly quantity. The separator shows which kind a line is, so a unit line and a weighed line
  // of the same product cannot be confused.
  QStringList quantities() {
    QStringList out;
    for (const auto& i : pos().state().items)
      out << i.itemId() + (i.weightQty ? QString("~%1").arg(*i.weightQty) : QString("x%1").arg(i.quantity));
    return out;
  }
};

TEST_F(PosNotifierTest, UnitLinesMergeByItemWhileWeighedAndHourlyLinesNever) {
  get(pos().addProduct(product("p1", 1000)));
  get(pos().addProduct(product("p1", 1000)));
  get(pos().addWeighableProduct(product("p1", 1000), 0.5));
  get(pos().addWeighableProduct(product("p1", 1000), 0.5));
  get(pos().addService(service("s1", 500)));
  get(pos().addService(service("s1", 500)));
  get(pos().addHourlyService(service("h1", 500, true), 2));
  get(pos().addHourlyService(service("h1", 500, true), 2));
  // Eight adds leave six lines: the unit adds of p1 and of s1 each fold into one line at its first
  // position, while each weighing and each block of hours keeps its own.
  EXPECT_EQ(quantities(), (QStringList{"p1x2", "p1~0.5", "p1~0.5", "s1x2", "h1~2", "h1~2"}));

  // updateQuantity touches only the unit line of that id; an id of a weighed line alone does nothing.
  get(pos().updateQuantity("p1", 5));
  get(pos().addWeighableProduct(product("w", 1000), 1));
  get(pos().updateQuantity("w", 3));
  EXPECT_EQ(quantities().first(), "p1x5");
  EXPECT_EQ(quantities().last(), "w~1");
  get(pos().updateQuantity("p1", 0));
  // Quantity zero removes the unit line, so the first weighed line of p1, untouched by the update,
  // moves to the front.
  EXPECT_EQ(quantities().first(), "p1~0.5");

  RawFile file(path());
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sales"), "1");
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sale_items"), QString::number(pos().state().items.size()));
  // itemDriftIds runs parallel to items, holding the database row id of the line at the same
  // index. The two must keep equal length or a change would reach the wrong row.
  EXPECT_EQ(pos().state().itemDriftIds.size(), pos().state().items.size());
}

TEST_F(PosNotifierTest, OverlappingOperationsRunInStartOrderWithOneSaleRow) {
  // Started together, before any has finished: the queue runs them one after another.
  auto a = pos().addProduct(product("p1", 1000));
  auto b = pos().addProduct(product("p2", 2000));
  auto c = pos().addProduct(product("p1", 1000));
  auto d = pos().updateQuantity("p2", 4);
  get(d);
  // Only the last future was waited for. That the earlier three are finished too shows the queue
  // did not let d overtake them.
  ASSERT_TRUE(a.isFinished() && b.isFinished() && c.isFinished());
  // The 4 depends on the order: had the update run before p2 was added, it would have found no
  // line and p2 would stand at 1.
  EXPECT_EQ(quantities(), (QStringList{"p1x2", "p2x4"}));
  RawFile file(path());
  // Both first adds started with no active sale, so without the queue each could have opened a
  // sale of its own.
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sales"), "1");
  EXPECT_EQ(file.rows("SELECT product_id, quantity FROM local_sale_items ORDER BY product_id"),
            (QStringList{"p1|2", "p2|4"}));
  // 2 x 1000 for p1 plus 4 x 2000 for p2 gives 10000, so the stored total includes the last
  // change.
  EXPECT_EQ(file.one("SELECT total_cents FROM local_sales"), "10000");
}

TEST_F(PosNotifierTest, RemovingTheLastLineKeepsTheSaleWithZeroTotalsAndTheNextAddUsesIt) {
  get(pos().addProduct(product("p1", 1000)));
  const auto saleId = pos().state().activeSaleId;
  get(pos().removeItemAt(3));  // outside the cart: nothing
  get(pos().removeItemAt(0));
  EXPECT_TRUE(pos().state().items.isEmpty());
  EXPECT_EQ(pos().state().activeSaleId, saleId);
  RawFile file(path());
  // The emptied sale stays active with its totals written back to zero, so no amount of the
  // removed line lingers in the row.
  EXPECT_EQ(file.one("SELECT status, total_cents, tax_cents, discount_cents FROM local_sales"), "active|0|0|0");
  get(pos().addProduct(product("p2", 1000)));
  EXPECT_EQ(pos().state().activeSaleId, saleId);
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sales"), "1");
}

TEST_F(PosNotifierTest, RestoreItemPutsTheLineBackUnderANewRowAtAClampedIndex) {
  get(pos().addProduct(product("p1", 1000)));
  get(pos().addProduct(product("p2", 1000)));
  // Item and row id are copied out before the removal, since the state they come from changes with
  // it.
  const auto removed = pos().state().items[0];
  const auto oldRow = pos().state().itemDriftIds[0];
  get(pos().removeItemAt(0));
  get(pos().restoreItem(-4, removed));
  EXPECT_EQ(quantities(), (QStringList{"p1x1", "p2x1"}));
  // Removal deleted the old row and restoring inserts another, so a row id kept from before the
  // removal no longer names this line.
  EXPECT_NE(pos().state().itemDriftIds[0], oldRow);
  get(pos().restoreItem(99, removed));
  // Index 99 is clamped to the end, as -4 was to the front. Restoring inserts the line as it was
  // instead of merging it, so p1 now stands twice as a unit line.
  EXPECT_EQ(quantities(), (QStringList{"p1x1", "p2x1", "p1x1"}));
}

// Uses created_at as a write marker: the clock moves on a minute before each later operation, so a
// row written again would carry a later time.
TEST_F(PosNotifierTest, RecalculationRewritesOnlyTheLinesWhoseDiscountChangedThenTheTotals) {
  percentagePromotion("ten", 10, "p1");
  clock().setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
  get(pos().addProduct(product("p1", 10000)));
  clock().setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 1)));
  get(pos().addProduct(product("p2", 5000)));
  RawFile file(path());
  const QString p1Written = file.one("SELECT created_at FROM local_sale_items WHERE product_id = 'p1'");
  clock().setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 2)));
  get(pos().addProduct(product("p3", 1000)));  // p1's discount stays 1000: its row is not written again
  EXPECT_EQ(file.one("SELECT created_at FROM local_sale_items WHERE product_id = 'p1'"), p1Written);
  // Ten percent of 10000 takes 1000 off p1 and leaves 9000. With 5000 and 1000 for the
  // undiscounted lines, the sale total below is 15000.
  EXPECT_EQ(file.rows("SELECT product_id, promo_discount_cents, line_total_cents FROM local_sale_items "
                      "ORDER BY product_id"),
            (QStringList{"p1|1000|9000", "p2|0|5000", "p3|0|1000"}));
  EXPECT_EQ(file.one("SELECT total_cents, discount_cents FROM local_sales"), "15000|1000");
  EXPECT_EQ(pos().state().items[0].promoDiscountCents, 1000);
  ASSERT_EQ(pos().state().promotions.applied.size(), 1);

  clock().setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 3)));
  get(pos().updateQuantity("p1", 2));  // the discount changes with the quantity
  // Two units gross 20000, so the discount grows to 2000 and the line to 18000; the sale becomes
  // 18000 + 5000 + 1000 = 24000.
  EXPECT_EQ(file.one("SELECT promo_discount_cents, line_total_cents FROM local_sale_items WHERE product_id = 'p1'"),
            "2000|18000");
  EXPECT_EQ(file.one("SELECT total_cents, discount_cents FROM local_sales"), "24000|2000");
}

TEST_F(PosNotifierTest, WithoutAnOrganisationOrPromotionsNoLineHasADiscount) {
  percentagePromotion("ten", 10, "p1");
  // The promotion exists and would take 1000 off p1, but it belongs to "o1". The notifier asks for
  // the organisation when it needs it, so clearing it after init is enough.
  orgId_.clear();
  get(pos().addProduct(product("p1", 10000)));
  EXPECT_EQ(pos().state().items[0].promoDiscountCents, 0);
  EXPECT_TRUE(pos().state().promotions.isEmpty());
}

TEST_F(PosNotifierTest, ACustomerWithATagTriggersItsPromotionAtOnce) {
  percentagePromotion("vip", 50, "p1", "vip");
  get(pos().addProduct(product("p1", 10000)));
  EXPECT_EQ(pos().state().items[0].promoDiscountCents, 0);
  CustomerEntity vip;
  vip.id = QStringLiteral("cu1");
  vip.name = QStringLiteral("Ana");
  vip.tags = {QStringLiteral("vip")};
  get(pos().setCustomer(vip));
  // Half of 10000. The cart itself did not change, so setting the customer has to trigger the
  // recalculation on its own.
  EXPECT_EQ(pos().state().items[0].promoDiscountCents, 5000);
  RawFile file(path());
  EXPECT_EQ(file.one("SELECT total_cents, customer_id FROM local_sales"), "5000|NULL")
      << "the customer reaches the sale row only when it is completed";
  get(pos().setCustomer(std::nullopt));
  // Removing the customer recalculates as well; otherwise a discount would outlive the tag that
  // earned it.
  EXPECT_EQ(pos().state().items[0].promoDiscountCents, 0);
}

TEST_F(PosNotifierTest, RestartRestoresTheActiveSaleAndVoidKeepsTheRate) {
  get(db().siiEmisorConfigDao().upsert(db::SiiEmisorConfigCompanion{.orgId = "o1", .taxRatePct = 10.0,
                                                                   .updatedAt = at(1)}));
  get(pos().addProduct(product("p1", 1000)));
  get(pos().addWeighableProduct(product("w", 129999), 0.755));
  get(pos().addHourlyService(service("h", 10000, true), 1.5));
  // A copy, because makeNotifier destroys the notifier that owns this state.
  const auto before = pos().state();

  makeNotifier();  // a new notifier over the same file, as after a restart
  EXPECT_EQ(pos().state().activeSaleId, before.activeSaleId);
  // The same row ids come back, so the restored cart goes on with the stored lines instead of
  // writing new ones. The fractions 0.755 and 1.5 also have to survive the round trip through the
  // file.
  EXPECT_EQ(pos().state().itemDriftIds, before.itemDriftIds);
  EXPECT_EQ(quantities(), (QStringList{"p1x1", "w~0.755", "h~1.5"}));
  EXPECT_EQ(pos().state().taxRatePct, 10.0);

  get(pos().voidSale());
  EXPECT_FALSE(pos().state().activeSaleId);
  EXPECT_TRUE(pos().state().items.isEmpty());
  // Voiding clears the sale but not the rate, which comes from the organisation's settings; the
  // next sale would otherwise start without it.
  EXPECT_EQ(pos().state().taxRatePct, 10.0);
  RawFile file(path());
  EXPECT_EQ(file.one("SELECT status FROM local_sales"), "voided");
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sale_items"), "3") << "the lines of a voided sale stay";
  get(pos().voidSale());  // nothing to void
}

TEST_F(PosNotifierTest, AQuantityBeyondTheUploadFieldIsRefusedAndNothingChanges) {
  get(pos().addProduct(product("p1", 100)));
  const auto before = pos().state();
  // The limit is the largest signed 32-bit value. The limit itself is accepted further down and
  // one more is refused.
  const auto failure = failureOf(pos().updateQuantity("p1", kMaxSaleLineQuantity + 1));
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->is<SaleQuantityTooLarge>());
  EXPECT_EQ(failure->message(), "La cantidad máxima por línea es 2147483647.");
  // Compares the whole state, so a refusal may not leave behind even a partial change; the stored
  // quantity is checked separately below.
  EXPECT_EQ(pos().state(), before);
  RawFile file(path());
  EXPECT_EQ(file.one("SELECT quantity FROM local_sale_items"), "1");
  get(pos().updateQuantity("p1", kMaxSaleLineQuantity));
  // Adding merges into the existing line, so the limit has to apply to the sum, 2147483647 + 1,
  // and not just to the single unit being added.
  EXPECT_TRUE(failureOf(pos().addProduct(product("p1", 100)))) << "one more unit would not fit either";
  EXPECT_EQ(pos().state().items[0].quantity, kMaxSaleLineQuantity);
  get(pos().addProduct(product("p2", 100)));  // the queue goes on after a refusal
  EXPECT_EQ(pos().state().items.size(), 2);
}

TEST_F(PosNotifierTest, WeightsAndAmountsBeyondALinesLimitsAreRefusedAndNothingChanges) {
  get(pos().addWeighableProduct(product("w", 150000), 1.5));
  const auto before = pos().state();
  // Each operation is held as a function so that it starts inside the loop, one at a time, and not
  // while the table is being built.
  struct Case {
    const char* name;
    std::function<Future<void>()> run;
    const char* message;
  };
  // NaN compares false with every bound, so a check that only asks whether the quantity is too
  // large or too small would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Covers both limits from each entry point: the quantity (99999 at most, so 100000 fails) and
  // the gross amount, where weight 2 doubles a price already at the limit. The edited weight aims
  // at index 0, the line added above.
  const Case cases[] = {
      {"no number", [&] { return pos().addWeighableProduct(product("w", 150000), nan); }, "La cantidad no es válida."},
      {"infinite hours",
       [&] { return pos().addHourlyService(service("h", 1000, true), std::numeric_limits<double>::infinity()); },
       "La cantidad no es válida."},
      {"negative", [&] { return pos().addWeighableProduct(product("w", 150000), -1); }, "La cantidad no es válida."},
      {"a barge of rice", [&] { return pos().addWeighableProduct(product("w", 150000), 999999999); },
       "La cantidad máxima por línea es 99999."},
      {"a gross past the limit", [&] { return pos().addWeighableProduct(product("w", kMaxLineGrossCents), 2); },
       "La línea supera el monto máximo permitido."},
      {"an edited weight", [&] { return pos().updateWeightAt(0, 100000); }, "La cantidad máxima por línea es 99999."},
      {"a unit price past the limit", [&] { return pos().addProduct(product("big", kMaxLineGrossCents + 100)); },
       "La línea supera el monto máximo permitido."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failure = failureOf(c.run());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->is<SaleLineRefused>());
    EXPECT_EQ(failure->message(), QString::fromUtf8(c.message));
    // Checked after every case, so one refusal cannot leave something behind that would alter the
    // next.
    EXPECT_EQ(pos().state(), before);
  }
  get(pos().addProduct(product("max", kMaxLineGrossCents)));
  // The first unit sits exactly at the limit and is allowed. A second doubles the gross and is
  // refused whether it comes by adding or by setting the quantity.
  EXPECT_TRUE(failureOf(pos().addProduct(product("max", kMaxLineGrossCents)))) << "a second unit would pass it";
  EXPECT_TRUE(failureOf(pos().updateQuantity("max", 2)));
  EXPECT_EQ(pos().state().items.size(), 2);
}

TEST_F(PosNotifierTest, AFailedWriteLeavesTheCartAsItWasAndTheQueueGoingOn) {
  get(pos().addProduct(product("p1", 100)));
  const auto before = pos().state();
  RawFile file(path());
  // The trigger makes the database itself reject this one product, so the failure strikes during
  // the write, after the line has passed the notifier's own checks.
  file.exec("CREATE TRIGGER refuse_line BEFORE INSERT ON local_sale_items "
            "WHEN NEW.product_id = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto bad = pos().addProduct(product("bad", 100));
  // Queued before the failure of the first is known: it must still run, and start from the cart
  // without the failed line.
  auto good = pos().addProduct(product("p2", 100));
  EXPECT_TRUE(failureOf(bad));
  get(good);
  EXPECT_EQ(quantities(), (QStringList{"p1x1", "p2x1"}));
  // The failed write does not cost the cart its sale: p2 joined the one already open.
  EXPECT_EQ(pos().state().activeSaleId, before.activeSaleId);
}

}  // namespace
}  // namespace morvia
