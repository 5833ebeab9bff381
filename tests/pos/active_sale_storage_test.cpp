// The sale the counter builds, on a real database file: which rows and columns every
// write leaves, how a cart comes back after a restart, and the closing of a sale in
// one transaction.
#include "database/dao/db_fixture.h"
#include "database/daos/local_sales_dao.h"
#include "database/daos/products_dao.h"
#include "database/daos/promotions_dao.h"
#include "features/pos/data/active_sale_local_datasource.h"

#include <QtCore/QUuid>

namespace morvia {
namespace {

using namespace morvia::db;
using db::test::failureOf;
using db::test::get;
using db::test::RawFile;

// Builds a product from an id and a price. Name and SKU follow from the id, so \"p1\" gives
// \"Producto p1\" and \"SKU-p1\", the texts the row checks expect.
ProductEntity product(const char* id, int64_t price, const char* priceUnit = "", bool exempt = false) {
  ProductEntity p;
  p.id = QString::fromLatin1(id);
  p.orgId = QStringLiteral("o1");
  p.name = QStringLiteral("Producto ") + p.id;
  p.sku = QStringLiteral("SKU-") + p.id;
  p.unitPriceCents = price;
  p.priceUnit = QString::fromLatin1(priceUnit);
  p.isTaxExempt = exempt;
  return p;
}

// A line sold by the piece. weightQty stays unset, which is why its row holds NULL for the weight
// and its unit.
CartItemEntity unitLine(const ProductEntity& p, int64_t qty = 1) {
  CartItemEntity i;
  i.product = p;
  i.quantity = qty;
  return i;
}

// A line sold by weight. The weight counts in the unit of the price: 0.755 with a price per \"kg\"
// is 0.755 kg, although the sale unit is \"g\". The product is taken by value because its sale
// type and unit are changed here. The quantity is not set and is stored as 1.
CartItemEntity weighedLine(ProductEntity p, double weight) {
  p.saleType = QStringLiteral("weight");
  p.saleUnit = QStringLiteral("g");
  CartItemEntity i;
  i.product = p;
  i.weightQty = weight;
  return i;
}

// A service charged by the hour: service is filled in place of product, and the hours travel in
// weightQty, the field that holds the weight of a weighed line.
CartItemEntity hourlyLine(double hours) {
  ServiceEntity s;
  s.id = QStringLiteral("svc");
  s.name = QStringLiteral("Arriendo cancha");
  s.unitPriceCents = 1000000;
  s.pricingMode = QStringLiteral("hourly");
  CartItemEntity i;
  i.service = s;
  i.weightQty = hours;
  return i;
}

// Writes through the datasource and reads the same file back through RawFile, so most checks
// compare what is really stored and not what the datasource reports.
class ActiveSaleStorageTest : public db::test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The deleter does nothing because db_ keeps the ownership. With the default one the database
    // would be deleted twice.
    sales = std::make_unique<ActiveSaleLocalDatasource>(std::shared_ptr<AppDatabase>(db_.get(), [](AppDatabase*) {}));
  }
  std::unique_ptr<ActiveSaleLocalDatasource> sales;
};

TEST_F(ActiveSaleStorageTest, CreateSaleWritesAnActivePendingRowWithZeroTotals) {
  clock().setNow(at(2, 9, 30));
  const QString id = get(sales->createSale("d1", std::nullopt, "st1"));
  // Text that is no UUID parses to a null one, whose version is not Random, so this checks the
  // form of the id too.
  EXPECT_EQ(QUuid::fromString(id).version(), QUuid::Random);
  RawFile file(path());
  // created_at = updated_at is compared inside SQL and gives 1 when both are equal, so the
  // expected text needs no time value.
  EXPECT_EQ(file.one("SELECT store_id, device_id, shift_local_id, customer_id, status, total_cents, tax_cents, "
                     "discount_cents, doc_type, sold_at, sync_status, server_id, shift_id, created_at = updated_at "
                     "FROM local_sales WHERE id = '" + id + "'"),
            "st1|d1|NULL|NULL|active|0|0|0|boleta_afecta|NULL|pending|NULL|NULL|1");
  // The session given at creation lands in shift_local_id, the column that was NULL without one.
  const QString withSession = get(sales->createSale("d1", QString("cs1"), "st1"));
  EXPECT_EQ(file.one("SELECT shift_local_id FROM local_sales WHERE id = '" + withSession + "'"), "cs1");
}

TEST_F(ActiveSaleStorageTest, UpsertItemWritesEveryColumnOfProductWeighedAndHourlyLines) {
  const QString sale = get(sales->createSale("d1", std::nullopt, "st1"));
  auto unit = unitLine(product("p1", 150000, "", true), 3);
  unit.manualDiscountCents = 5000;
  unit.manualDiscountReason = QStringLiteral("cliente frecuente");
  unit.promoDiscountCents = 1000;
  const QString a = get(sales->upsertItem(unit, sale));
  const QString b = get(sales->upsertItem(weighedLine(product("p2", 129999, "kg"), 0.755), sale));
  const QString c = get(sales->upsertItem(hourlyLine(1.5), sale));
  RawFile file(path());
  const QString cols = "product_id, product_name, product_sku, service_id, service_name, unit_price_cents, quantity, "
                       "weight_qty, weight_unit, sale_unit, manual_discount_cents, manual_discount_reason, "
                       "promo_discount_cents, line_total_cents, is_tax_exempt";
  auto row = [&](const QString& id) { return file.one("SELECT " + cols + " FROM local_sale_items WHERE id = '" + id + "'"); };
  // 3 × 150000 = 450000, less 5000 by hand and 1000 from the promotion, leaves 444000.
  EXPECT_EQ(row(a), "p1|Producto p1|SKU-p1|NULL|NULL|150000|3|NULL|NULL|NULL|5000|cliente frecuente|1000|444000|1");
  // The total is worked out in whole pesos: 129999 cents count as 1299 pesos, and 1299 × 0.755 =
  // 980.745 is cut to 980, hence 98000. Multiplying the raw cents would give 98149.
  EXPECT_EQ(row(b), "p2|Producto p2|SKU-p2|NULL|NULL|129999|1|0.755|kg|g|0|NULL|0|98000|0");
  // The three leading bars are empty texts: a service line stores no NULL in the product columns.
  // The total is 1.5 × 1000000.
  EXPECT_EQ(row(c), "|||svc|Arriendo cancha|1000000|1|1.5|hora|NULL|0|NULL|0|1500000|0");

  // Overwriting keeps the row; an id that no longer exists inserts under that id.
  EXPECT_EQ(get(sales->upsertItem(unitLine(product("p1", 150000), 4), sale, a)), a);
  EXPECT_EQ(file.one("SELECT quantity FROM local_sale_items WHERE id = '" + a + "'"), "4");
  get(sales->deleteItem(b));
  EXPECT_EQ(get(sales->upsertItem(unitLine(product("p3", 100)), sale, b)), b);
  EXPECT_EQ(file.one("SELECT product_id FROM local_sale_items WHERE id = '" + b + "'"), "p3");
  // Line a was overwritten in place, c was left alone and b came back under its old id, so three
  // rows remain.
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sale_items"), "3");
}

TEST_F(ActiveSaleStorageTest, TotalsKeepTheDeclaredDiscountEvenBeyondALinesGross) {
  const QString sale = get(sales->createSale("d1", std::nullopt, "st1"));
  // The line is worth 1000 and its discount is 1500. It adds 0 to the total, not -500, while the
  // discount column keeps the full 1500.
  auto over = unitLine(product("p1", 1000));
  over.promoDiscountCents = 1500;  // more than the line is worth
  auto exempt = unitLine(product("p2", 5000, "", true), 2);
  auto taxed = unitLine(product("p3", 11900));
  taxed.manualDiscountCents = 0;
  get(sales->updateTotals(sale, {over, exempt, taxed}, 19));
  RawFile file(path());
  // Total: 0 + 10000 exempt + 11900 taxed = 21900. Prices include the tax, so the net is 11900 /
  // 1.19 = 10000 and the tax 1900. Had the first line gone below zero, the total would be 21400.
  EXPECT_EQ(file.one("SELECT total_cents, total_net_cents, total_exempt_cents, tax_cents, discount_cents "
                     "FROM local_sales WHERE id = '" + sale + "'"),
            "21900|10000|10000|1900|1500");
}

// Each call states the whole list of payments: two become one, and an empty list clears them.
// closeSale differs, since there an empty list leaves the stored payments alone.
TEST_F(ActiveSaleStorageTest, SavePaymentsReplacesAllOrNothing) {
  const QString sale = get(sales->createSale("d1", std::nullopt, "st1"));
  get(sales->savePayments(sale, {{"cash", 500000, 150000, std::nullopt}, {"card_debit", 100000, 0, QString("ref-9")}}));
  get(sales->savePayments(sale, {{"cash", 600000, 0, std::nullopt}}));
  RawFile file(path());
  EXPECT_EQ(file.rows("SELECT method, amount_cents, change_cents, reference FROM local_payments"),
            (QStringList{"cash|600000|0|NULL"}))
      << "a repeated call replaces, never adds";
  get(sales->savePayments(sale, {}));
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_payments"), "0");
}

// The catalogue's p1 disagrees on purpose with the line that was sold: another name and SKU, and a
// price of 999 against 1000. Each check thus tells where a field comes from: name and price from
// the line, category, minimum, image and sale unit from the catalogue.
TEST_F(ActiveSaleStorageTest, LoadActiveSaleRestoresTheNewestSaleWithItsLinesFromTheirStoredValues) {
  get(db().productsDao().upsertAll({ProductsCompanion{.id = "p1", .orgId = "o1", .sku = "NEW", .name = "Nombre nuevo",
                                                      .unitPriceCents = 999, .saleUnit = "caja", .minSaleQty = 0.25,
                                                      .categoryId = "cat1", .imagePath = "productos/p1.png",
                                                      .createdAt = at(1), .updatedAt = at(1)}}));
  // Two sales of d1 are opened an hour apart, so the newest is beyond doubt. A third one, opened
  // for d2 at the same time as the newer, must not be picked for d1.
  clock().setNow(at(1, 8));
  const QString older = get(sales->createSale("d1", std::nullopt, "st1"));
  get(sales->upsertItem(unitLine(product("p1", 1000)), older));
  clock().setNow(at(1, 9));
  const QString newer = get(sales->createSale("d1", std::nullopt, "st1"));
  get(sales->createSale("d2", std::nullopt, "st1"));
  // From here every line is written a minute after the one before, and the cart must come back in
  // that same order.
  clock().setNow(at(1, 9, 1));
  auto unit = unitLine(product("p1", 1000), 2);
  unit.promoDiscountCents = 100;
  const QString a = get(sales->upsertItem(unit, newer));
  clock().setNow(at(1, 9, 2));
  const QString b = get(sales->upsertItem(weighedLine(product("gone", 129999, "kg"), 0.5), newer));
  clock().setNow(at(1, 9, 3));
  const QString c = get(sales->upsertItem(hourlyLine(2), newer));

  const auto restored = get(sales->loadActiveSale("d1"));
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->saleId, newer) << "the newest active sale of the terminal";
  EXPECT_EQ(restored->itemDriftIds, (QStringList{a, b, c}));
  // Asserted before any item is read, because indexing a shorter list would run past its end.
  ASSERT_EQ(restored->items.size(), 3);
  const auto& p = *restored->items[0].product;
  EXPECT_EQ(p.name, "Producto p1") << "the name it was sold with";
  EXPECT_EQ(p.unitPriceCents, 1000);
  EXPECT_EQ(p.categoryId, QString("cat1")) << "the catalogue still knows its category";
  EXPECT_EQ(p.minSaleQty, 0.25) << "and its minimum, which an edit of the line honours";
  EXPECT_EQ(p.imagePath, QString("productos/p1.png"));
  // The line sold by the piece stored no sale unit, so the catalogue's fills the gap. The weighed
  // line further down stored \"g\" and keeps it.
  EXPECT_EQ(p.saleUnit, "caja");
  EXPECT_EQ(p.saleType, "unit");
  EXPECT_EQ(restored->items[0].quantity, 2);
  EXPECT_EQ(restored->items[0].promoDiscountCents, 100);
  const auto& w = restored->items[1];
  EXPECT_EQ(w.product->saleType, "weight");
  EXPECT_EQ(w.product->priceUnit, "kg");
  EXPECT_EQ(w.product->saleUnit, "g");
  // This product has no catalogue row, so what only the catalogue knows comes back unset, while
  // the sale type and both units are still restored.
  EXPECT_EQ(w.product->categoryId, std::nullopt) << "a product that left the catalogue still restores";
  EXPECT_EQ(w.product->minSaleQty, std::nullopt);
  EXPECT_EQ(w.product->imagePath, std::nullopt);
  EXPECT_EQ(w.weightQty, 0.5);
  const auto& h = restored->items[2];
  ASSERT_TRUE(h.service);
  EXPECT_EQ(h.service->pricingMode, "hourly");
  EXPECT_EQ(h.service->name, "Arriendo cancha");
  EXPECT_EQ(h.weightQty, 2.0);

  // A terminal without an active sale gives an empty optional.
  EXPECT_FALSE(get(sales->loadActiveSale("d3")));
  get(sales->completeSale(newer));
  // The older sale was never completed, so it becomes the newest active one of the terminal.
  EXPECT_EQ(get(sales->loadActiveSale("d1"))->saleId, older) << "a completed sale never comes back into a cart";
}

// Starts from a stored sale with two lines, ready to be closed. Sale and lines are written before
// a test moves the clock, so the opening time can be told from the closing time.
class SaleClosingTest : public ActiveSaleStorageTest {
 protected:
  void SetUp() override {
    ActiveSaleStorageTest::SetUp();
    saleId = get(sales->createSale("d1", std::nullopt, "st1"));
    lineA = get(sales->upsertItem(unitLine(product("p1", 1000)), saleId));
    lineB = get(sales->upsertItem(unitLine(product("p2", 2000)), saleId));
  }
  // Builds a full closing request, anew on each call, so a test can change its copy freely.
  // Promotion lines name a sale line by its index in itemDriftIds: 0 is lineA, 1 is lineB. The
  // inner pair is the discount and the free quantity, so {1000, 1} takes off 1000 cents and gives
  // one unit free.
  SaleClosing closing() const {
    SaleClosing c;
    c.saleId = saleId;
    c.cashSessionId = QStringLiteral("cs1");
    c.customerId = QStringLiteral("cu1");
    c.docType = SaleDocType::factura;
    c.payments = {{"cash", 3000, 0, std::nullopt}};
    AppliedPromotion applied;
    applied.promotionId = QStringLiteral("promo1");
    applied.name = QStringLiteral("2x1");
    applied.rewardType = PromotionRewardType::freeItems;
    applied.discountCents = 1500;
    applied.lines = {{0, {1000, 1}}, {1, {500, 0}}, {2, {99, 0}}};  // index 2 has no row
    c.promotions.applied = {applied};
    c.itemDriftIds = {lineA, lineB};
    return c;
  }
  QString saleId, lineA, lineB;
};

TEST_F(SaleClosingTest, WritesEveryClosingRowAndReplacesOnARepeat) {
  // The second call meets a sale that is already completed and must leave the same rows as a
  // single one: one payment, and one promotion with two lines.
  clock().setNow(at(3, 12));
  get(sales->closeSale(closing()));
  get(sales->closeSale(closing()));  // a repeated completion
  RawFile file(path());
  EXPECT_EQ(file.one("SELECT shift_local_id, customer_id, status, doc_type, sold_at IS NOT NULL FROM local_sales"),
            "cs1|cu1|completed|factura|1");
  EXPECT_EQ(file.rows("SELECT method, amount_cents FROM local_payments"), (QStringList{"cash|3000"}));
  EXPECT_EQ(file.rows("SELECT promotion_id, name, reward_type, discount_cents FROM local_sale_promotions"),
            (QStringList{"promo1|2x1|free_items|1500"}));
  // Row ids change from run to run, so the query prints 1 or 0 for \"is lineA\" in place of the
  // id. Sorting by discount fixes the order of the two rows.
  EXPECT_EQ(file.rows("SELECT i.sale_item_id = '" + lineA + "', i.discount_cents, i.free_qty FROM "
                      "local_sale_promotion_items i ORDER BY i.discount_cents DESC"),
            (QStringList{"1|1000|1.0", "0|500|0.0"}))
      << "one row per line with a row id; the index without one is left out";

  // Two empty lists with opposite effects: without payments the stored ones stay, without applied
  // promotions the stored ones are removed.
  auto keep = closing();
  keep.payments.clear();
  keep.promotions = PromotionOutcome{};
  get(sales->closeSale(keep));
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_payments"), "1") << "no payments given: the stored ones stay";
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sale_promotions"), "0");
}

TEST_F(SaleClosingTest, AFailureAmongTheClosingWritesLeavesTheSaleActiveAndUntouched) {
  get(sales->savePayments(saleId, {{"card_debit", 10, 0, std::nullopt}}));
  RawFile file(path());
  // The payments are the last closing write: make it fail after the others ran.
  file.exec("CREATE TRIGGER refuse_payment BEFORE INSERT ON local_payments "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  EXPECT_TRUE(failureOf(sales->closeSale(closing())));
  EXPECT_EQ(file.one("SELECT status, customer_id, doc_type, sold_at FROM local_sales"), "active|NULL|boleta_afecta|NULL");
  // The card payment saved earlier survives as well: replacing the old payments belongs to the
  // same transaction as the refused insert.
  EXPECT_EQ(file.rows("SELECT method FROM local_payments"), (QStringList{"card_debit"}));
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM local_sale_promotions"), "0");
  // The sale still loads as the open cart, with both lines in order.
  EXPECT_EQ(get(sales->loadActiveSale("d1"))->itemDriftIds, (QStringList{lineA, lineB}));
}


// Every closing row of a sale with several lines and promotions, column by column with
// its stored type, in insertion (rowid) order; the random row ids are replaced by what
// they point at, and each is checked to be a fresh lowercase UUID. Discounts given with
// cents are stored in the whole pesos the ticket and the document state.
TEST_F(SaleClosingTest, StoresEveryClosingRowWithItsTypesInOrder) {
  // Lines C and D are stored before the clock moves, so all four lines carry the opening time
  // until the closing writes them again.
  const QString lineC = get(sales->upsertItem(weighedLine(product("p3", 4990, "kg"), 0.75), saleId));
  const QString lineD = get(sales->upsertItem(hourlyLine(1.5), saleId));
  clock().setNow(at(4, 18, 7));
  SaleClosing c = closing();
  c.docType = SaleDocType::boletaAfecta;
  c.pendingBoleta = true;
  c.payments = {{"cash", 20000, 1500, std::nullopt}, {"card_debit", 5000, 0, QString("op-77")}};
  // With four ids, index 2, which pointed nowhere in closing(), now means lineC. Index 7, used by
  // the fixed promotion, still has no row.
  c.itemDriftIds = {lineA, lineB, lineC, lineD};
  auto a = unitLine(product("p1", 1000), 3);
  a.promoDiscountCents = 1250;
  auto b = unitLine(product("p2", 2000, "", true));
  b.promoDiscountCents = 400;
  b.manualDiscountCents = 100;
  b.manualDiscountReason = QStringLiteral("dañado");
  auto w = weighedLine(product("p3", 4990, "kg"), 0.75);
  w.promoDiscountCents = 374;
  auto h = hourlyLine(1.5);
  // items holds all four lines and feeds the totals; lineUpdates names the rows to write again.
  // Line D is left out of the second, so it counts in the sale's total but its row keeps the
  // opening time.
  c.items = {a, b, w, h};
  c.lineUpdates = {{lineA, a}, {lineB, b}, {lineC, w}};
  AppliedPromotion percent{QStringLiteral("promo2"), QStringLiteral("Lácteos 10%"), PromotionRewardType::percentage,
                           624, {{2, {374, 0}}, {1, {250, 0}}}};
  AppliedPromotion fixed{QStringLiteral("promo3"), QStringLiteral("Combo"), PromotionRewardType::fixedAmount, 150,
                         {{1, {150, 0}}, {7, {5, 0}}}};
  AppliedPromotion empty{QStringLiteral("promo4"), QStringLiteral("Sin líneas"), PromotionRewardType::percentage, 0, {}};
  // The promotions are expected in the order of this list, promo2 first, and not in the order they
  // were built.
  c.promotions.applied.prepend(percent);
  c.promotions.applied.append(fixed);
  c.promotions.applied.append(empty);
  // Prepending promo2 moved the promotion made by closing() to place 1. It gets a second entry for
  // lineA, and the two are stored as separate rows: 1000 with 1 free, and 200 with 0.5 free.
  c.promotions.applied[1].lines.push_back({0, {250, 0.5}});
  get(sales->closeSale(c));

  RawFile file(path());
  QHash<QString, QString> names{{saleId, "SALE"}, {lineA, "LINE-A"}, {lineB, "LINE-B"}, {lineC, "LINE-C"},
                                {lineD, "LINE-D"}};
  // The row id of a promotion is known only after the closing, so it is read back and labelled by
  // its promotion, as in ROW-promo2. The line rows can then be checked to point at the right one.
  for (const QString& row : file.rows("SELECT id, promotion_id FROM local_sale_promotions"))
    names.insert(row.section('|', 0, 0), "ROW-" + row.section('|', 1, 1));
  // Times are stored as seconds since the epoch of the local clock's readings (the sale
  // made at the fixture's start, closed at 18:07): named, so the rows read the same in
  // any time zone.
  const QHash<QString, QString> times{{QString::number(at(10, 9, 30).toSecsSinceEpoch()), "OPENED"},
                                      {QString::number(at(4, 18, 7).toSecsSinceEpoch()), "CLOSED"}};
  // Shared by every dump below, so an id used in two tables fails just like one repeated within a
  // table.
  QSet<QString> fresh;
  // Prints a table with each cell as type:value. typeof tells a REAL 1.0 from an INTEGER 1, and
  // quote keeps a NULL apart from the text 'NULL'. idColumn names the column whose ids must be
  // new; when it is empty, known ids are only swapped for their labels.
  const auto dump = [&](const QString& table, const QString& idColumn) {
    QStringList typed;
    for (const QString& column : file.columnsOf(table))
      typed << "typeof(\"" + column + "\") || ':' || quote(\"" + column + "\")";
    QStringList out;
    // -1 equals no cell index, so a table dumped without an id column skips the check for new ids.
    const int idAt = idColumn.isEmpty() ? -1 : static_cast<int>(file.columnsOf(table).indexOf(idColumn));
    for (const QString& row : file.rows("SELECT " + typed.join(", ") + " FROM " + table + " ORDER BY rowid")) {
      // Splitting at the bar works as long as no stored text contains one, and the test's data has
      // none.
      QStringList cells = row.split('|');
      for (int i = 0; i < cells.size(); ++i) {
        // A text cell reads 'quoted'; only those can hold an id.
        const QString quoted = cells[i].section(':', 1);
        // Strips the quotes of a text cell. Numbers and NULL give an empty value, and no label is
        // filed under that.
        const QString value = quoted.size() >= 2 && quoted.startsWith('\'') ? quoted.mid(1).chopped(1) : QString();
        // Has to come before the label look-up: the promotions' own ids are in names too, and
        // would be printed as ROW- labels without being checked.
        if (i == idAt) {
          EXPECT_TRUE(QUuid::fromString(value).version() == QUuid::Random && value == value.toLower() &&
                      value.size() == 36)
              << qPrintable(value);
          EXPECT_FALSE(fresh.contains(value)) << qPrintable(value);
          fresh.insert(value);
          cells[i] = "text:ID";
        } else if (names.contains(value)) {
          cells[i] = cells[i].section(':', 0, 0) + ":" + names.value(value);
        } else if (cells[i].startsWith("integer:") && times.contains(quoted)) {
          cells[i] = "integer:" + times.value(quoted);
        }
      }
      out << cells.join('|');
    }
    return out;
  };
  // Total: 1800 + 1500 + 3300 + 1500000 = 1506600. Line B's 1500 is exempt; the other 1505100 /
  // 1.19 = 1264789.9 rounds to 1264800 in whole pesos and leaves 240300 of tax. The discounts are
  // 1200 + 500 + 300 = 2000.
  EXPECT_EQ(dump("local_sales", ""),
            (QStringList{
       "integer:OPENED|text:'cu1'|text:'d1'|integer:2000|text:'boleta_afecta'|text:SALE|integer:0|null:NULL|null:NULL|text:'cs1'|integer:CLOSED|text:'completed'|text:'st1'|text:'pending'|integer:240300|integer:1506600|integer:1500|integer:1264800|integer:CLOSED"}));
  // A: 3 × 1000 less 1200 is 1800, its 1250 having lost the cents. B: 2000 - 400 - 100 = 1500. C:
  // 4990 counts as 4900, × 0.75 = 3675 is cut to 3600, and less 300 that is 3300.
  EXPECT_EQ(dump("local_sale_items", ""),
            (QStringList{
       "integer:CLOSED|text:LINE-A|integer:0|integer:1800|integer:0|null:NULL|text:'p1'|text:'Producto p1'|text:'SKU-p1'|integer:1200|integer:3|text:SALE|null:NULL|null:NULL|null:NULL|integer:1000|null:NULL|null:NULL",
       "integer:CLOSED|text:LINE-B|integer:1|integer:1500|integer:100|text:'dañado'|text:'p2'|text:'Producto p2'|text:'SKU-p2'|integer:400|integer:1|text:SALE|null:NULL|null:NULL|null:NULL|integer:2000|null:NULL|null:NULL",
       "integer:CLOSED|text:LINE-C|integer:0|integer:3300|integer:0|null:NULL|text:'p3'|text:'Producto p3'|text:'SKU-p3'|integer:300|integer:1|text:SALE|text:'g'|null:NULL|null:NULL|integer:4990|real:0.75|text:'kg'",
       "integer:OPENED|text:LINE-D|integer:0|integer:1500000|integer:0|null:NULL|text:''|text:''|text:''|integer:0|integer:1|text:SALE|null:NULL|text:'svc'|text:'Arriendo cancha'|integer:1000000|real:1.5|text:'hora'"}));
  // The headers lose their cents too: 624 becomes 600 and 150 becomes 100. promo4 has no lines and
  // still gets its header.
  EXPECT_EQ(dump("local_sale_promotions", "id"),
            (QStringList{
       "integer:CLOSED|integer:600|text:ID|text:'Lácteos 10%'|text:'promo2'|text:'percentage'|text:SALE",
       "integer:CLOSED|integer:1500|text:ID|text:'2x1'|text:'promo1'|text:'free_items'|text:SALE",
       "integer:CLOSED|integer:100|text:ID|text:'Combo'|text:'promo3'|text:'fixed_amount'|text:SALE",
       "integer:CLOSED|integer:0|text:ID|text:'Sin líneas'|text:'promo4'|text:'percentage'|text:SALE"}));
  // The 99 cents for lineC shrink to 0, yet the row is written; only index 7, which has no row id,
  // is left out. Free quantities are not rounded, so 0.5 stays 0.5.
  EXPECT_EQ(dump("local_sale_promotion_items", "id"),
            (QStringList{
       "integer:300|real:0.0|text:ID|text:LINE-C|text:ROW-promo2",
       "integer:200|real:0.0|text:ID|text:LINE-B|text:ROW-promo2",
       "integer:1000|real:1.0|text:ID|text:LINE-A|text:ROW-promo1",
       "integer:500|real:0.0|text:ID|text:LINE-B|text:ROW-promo1",
       "integer:0|real:0.0|text:ID|text:LINE-C|text:ROW-promo1",
       "integer:200|real:0.5|text:ID|text:LINE-A|text:ROW-promo1",
       "integer:100|real:0.0|text:ID|text:LINE-B|text:ROW-promo3"}));
  EXPECT_EQ(dump("local_payments", "id"),
            (QStringList{
       "integer:20000|integer:1500|integer:CLOSED|text:ID|text:'cash'|null:NULL|text:SALE",
       "integer:5000|integer:0|integer:CLOSED|text:ID|text:'card_debit'|text:'op-77'|text:SALE"}));
  // With pendingBoleta set, the closing leaves one pending row for the sale, stamped with the
  // closing time.
  EXPECT_EQ(dump("sii_dte_local", ""),
            (QStringList{
       "integer:CLOSED|integer:39|null:NULL|null:NULL|null:NULL|null:NULL|null:NULL|integer:0|integer:0|text:SALE|text:'pending'|integer:0"}));
}

}  // namespace
}  // namespace morvia
