/*
 * Checks the money arithmetic of the counter's cart on plain values, with no database or session.
 * Small builders make a product or service and wrap it in a cart line; the tests then follow the
 * amounts upwards, from price times quantity, through a line's discounts, to the cart's totals and
 * its tax split. Amounts are integer cents, but results are expected in whole pesos, so many rows
 * use prices with odd cents to show where the cut falls. The tests share no state and can run in
 * any order.
 */
#include "features/pos/domain/pos_state.h"
#include "features/pos/domain/sale_quantity.h"
#include "features/pos/domain/sale_doc_type.h"

#include <gtest/gtest.h>

#include <limits>

namespace morvia {
namespace {

// Prices are in cents. The id doubles as the name, and the units stay empty unless a test is about
// labels.
ProductEntity cartProduct(const char* id, int64_t price, bool exempt = false, const char* priceUnit = "",
                      const char* saleUnit = "") {
  ProductEntity p;
  p.id = QString::fromLatin1(id);
  p.name = p.id;
  p.unitPriceCents = price;
  p.isTaxExempt = exempt;
  p.priceUnit = QString::fromLatin1(priceUnit);
  p.saleUnit = QString::fromLatin1(saleUnit);
  return p;
}

ServiceEntity service(const char* id, int64_t price) {
  ServiceEntity s;
  s.id = QString::fromLatin1(id);
  s.name = s.id;
  s.unitPriceCents = price;
  return s;
}

// Leaves weightQty unset, so the line is priced by its integer quantity.
CartItemEntity cartUnitLine(ProductEntity p, int64_t qty) {
  CartItemEntity i;
  i.product = std::move(p);
  i.quantity = qty;
  return i;
}

// Sets only weightQty and leaves quantity at its default; the weight then drives both the gross
// and the label.
CartItemEntity weighed(ProductEntity p, double weight) {
  CartItemEntity i;
  i.product = std::move(p);
  i.weightQty = weight;
  return i;
}

// The order of the cuts matters. Multiplying first would turn 1 299.99 x 0.755 into 981.49, so
// 98100 instead of the expected 98000. The second row shows that the product is cut and not
// rounded: 2 500 x 0.333 = 832.5 gives 832 pesos.
TEST(CartValues, WeighedGrossIsCutToWholePesosTwice) {
  struct Case {
    int64_t price;
    double qty;
    int64_t gross;
  };
  const Case cases[] = {
      {129999, 0.755, 98000},  // 1 299 x 0.755 = 980.745 -> 980 pesos
      {250000, 0.333, 83200},
      {99, 5.0, 0},            // below one peso per unit
      {100, 0.5, 0},           // half a peso
      {150000, 2.0, 300000},
      {150000, 0.75, 112500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    EXPECT_EQ(weightedGrossCents(c.price, c.qty), c.gross);
  }
}

// A quantity that is not finite or is negative prices as zero, while a product too large for a
// line is held at the limit, with the sign of the price kept.
TEST(CartValues, LineAmountsStayDefinedForAnyQuantityAndPrice) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const int64_t big = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(weightedGrossCents(150000, nan), 0);
  EXPECT_EQ(weightedGrossCents(150000, inf), 0);
  EXPECT_EQ(weightedGrossCents(150000, -2.0), 0);
  EXPECT_EQ(weightedGrossCents(big, 1e300), kMaxLineGrossCents) << "held at a line's limit";
  // Negating the largest int64_t is well defined; only the smallest one has no positive
  // counterpart.
  EXPECT_EQ(weightedGrossCents(-big, 3.0), -kMaxLineGrossCents);

  auto line = cartUnitLine(cartProduct("a", big), 2);
  EXPECT_EQ(line.grossCents(), kMaxLineGrossCents);
  // Added together these two discounts would overflow int64_t, so the subtotal must reach zero
  // without relying on their plain sum.
  line.manualDiscountCents = big;
  line.promoDiscountCents = big;
  EXPECT_EQ(line.subtotalCents(), 0);
  EXPECT_EQ(weighed(cartProduct("w", 150000), nan).grossCents(), 0);
}

TEST(CartValues, LineAmountsAndLabels) {
  // 2000 less 1500 less 800 would be -300; the subtotal stops at zero.
  auto discounted = cartUnitLine(cartProduct("a", 1000), 2);
  discounted.manualDiscountCents = 1500;
  discounted.promoDiscountCents = 800;
  EXPECT_EQ(discounted.grossCents(), 2000);
  EXPECT_EQ(discounted.subtotalCents(), 0) << "never negative";

  // A service line carries its hours in weightQty: 1.5 hours at 1000000 cents give 1500000.
  CartItemEntity hourly;
  hourly.service = service("s", 1000000);
  hourly.weightQty = 1.5;

  struct Case {
    CartItemEntity item;
    int64_t gross;
    const char* label;
  };
  // The sale unit decides the label only below one price unit: 0.5 kg sold in grams reads as 500
  // g, but 1.25 kg stays in kilos. Decimals use a comma, and a whole number of hours shows none.
  const Case cases[] = {
      {cartUnitLine(cartProduct("a", 1000), 12), 12000, "×12"},
      {weighed(cartProduct("b", 200000, false, "kg", "g"), 0.5), 100000, "500 g"},
      {weighed(cartProduct("b", 200000, false, "kg", "g"), 1.25), 250000, "1,25 kg"},
      {weighed(cartProduct("c", 200000, false, "kg"), 0.5), 100000, "0,5 kg"},  // no sale unit: the price unit
      {hourly, 1500000, "1,5 hora"},
      {[] {
         CartItemEntity two;
         two.service = service("s", 1000000);
         two.weightQty = 2;
         return two;
       }(),
       2000000, "2 hora"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.item.grossCents(), c.gross);
    EXPECT_EQ(c.item.quantityLabel(), QString::fromUtf8(c.label));
  }

  // A zero in the patch counts as a value, not as a missing field. The old promotion of 800 goes,
  // so 3 x 1000 less 1500 leaves 1500; had it been kept, the result would be 700.
  const auto copy = discounted.copyWith({.quantity = 3, .promoDiscountCents = 0});
  EXPECT_EQ(copy.quantity, 3);
  EXPECT_EQ(copy.promoDiscountCents, 0);
  EXPECT_EQ(copy.manualDiscountCents, 1500) << "carried over";
  EXPECT_EQ(copy.subtotalCents(), 1500);
}

// A line is whole pesos as its tax document states it: the unit price cut to pesos
// times the quantity, less the discounts cut to pesos.
TEST(CartValues, LinesWithCentsAreWholePesosAsTheDocumentStatesThem) {
  struct Case {
    const char* name;
    CartItemEntity item;
    int64_t promoCents;
    int64_t gross;
    int64_t subtotal;
  };
  // Each part is cut before it is used. Three at 890.50 are 3 x 890 = 2 670 pesos, not 2 671. In
  // the weighed row 8 990 x 0.137 = 1 231.63 becomes 1 231 pesos, and the discount of 123.10
  // becomes 123, leaving 1 108.
  const Case cases[] = {
      {"$890,50", cartUnitLine(cartProduct("a", 89050), 1), 0, 89000, 89000},
      {"three at $890,50", cartUnitLine(cartProduct("a", 89050), 3), 0, 267000, 267000},
      {"$450,50 less $45,05", cartUnitLine(cartProduct("a", 45050), 1), 4505, 45000, 40500},
      {"0,137 kg at $8.990,99 less $123,10", weighed(cartProduct("w", 899099, false, "kg"), 0.137), 12310, 123100,
       110800},
      {"$0,99", cartUnitLine(cartProduct("a", 99), 5), 0, 0, 0},
  };
  // Taken by value because the loop writes the row's discount into its item.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.item.promoDiscountCents = c.promoCents;
    EXPECT_EQ(c.item.grossCents(), c.gross);
    EXPECT_EQ(c.item.subtotalCents(), c.subtotal);
    EXPECT_EQ(c.item.subtotalCents() % 100, 0);
  }
}

TEST(CartValues, TaxSplit) {
  struct Case {
    int64_t taxable;
    int64_t exempt;
    double rate;
    SaleTaxBreakdown expected;  // total, exempt, net, tax
  };
  // Taxable amounts already include the tax, so net and tax are parts of them: 11900 is 10000 plus
  // 1900. Exempt money only joins the total. A rate of zero or below leaves the whole taxable
  // amount as net. In the five-cent row the total keeps its 5 although net and tax are both zero.
  const Case cases[] = {
      {11900, 0, 19, {11900, 0, 10000, 1900}},
      // Split in the whole pesos the boleta states: $10 is 8 + 2.
      {1000, 0, 19, {1000, 0, 800, 200}},
      {5, 0, 19, {5, 0, 0, 0}},  // five cents round to no peso
      {1000, 500, 19, {1500, 500, 800, 200}},
      {1000, 0, 0, {1000, 0, 1000, 0}},
      {1000, 0, -5, {1000, 0, 1000, 0}},
      {0, 7000, 19, {7000, 7000, 0, 0}},
      {0, 0, 19, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.taxable << "/" << c.exempt << "@" << c.rate);
    EXPECT_EQ(SaleTaxBreakdown::fromAmounts(c.taxable, c.exempt, c.rate), c.expected);
  }
}

TEST(CartValues, StateTotalsSplitTaxOnceForTheWholeSale) {
  CartItemEntity svc;
  svc.service = service("s", 500);
  PosState state;
  state = state.copyWith({.items = QList<CartItemEntity>{cartUnitLine(cartProduct("a", 500), 3),
                                                         weighed(cartProduct("b", 200000, false, "kg"), 1.25),
                                                         cartUnitLine(cartProduct("x", 7000, true), 1), svc}});
  // Unit lines count by quantity, here 3, while the weighed line counts as one whatever its
  // weight.
  EXPECT_EQ(state.itemCount(), 3 + 1 + 1 + 1);
  EXPECT_EQ(state.totalCents(), 1500 + 250000 + 7000 + 500);
  // One split of the taxable sum (1 500 + 250 000 + 500), not one per line.
  EXPECT_EQ(state.taxBreakdown(), SaleTaxBreakdown::fromAmounts(252000, 7000, 19));
  EXPECT_EQ(state.exentoCents(), 7000);
  // Net and tax must add back to the taxable sum exactly, with no peso lost to rounding.
  EXPECT_EQ(state.ivaCents() + state.netoCents(), 252000);

  // Only exempt products: no tax.
  const auto exemptOnly = PosState{}.copyWith({.items = QList<CartItemEntity>{cartUnitLine(cartProduct("x", 7000, true), 2)}});
  EXPECT_EQ(exemptOnly.ivaCents(), 0);
  EXPECT_EQ(exemptOnly.netoCents(), 0);
  EXPECT_EQ(exemptOnly.exentoCents(), 14000);
}

// Follows one state through successive copies: lastSaleId, set directly on the first, must survive
// patches that do not mention it.
TEST(CartValues, StateCopyKeepsLastSaleAndClearsCustomer) {
  PosState state;
  EXPECT_TRUE(state.isEmpty());
  EXPECT_EQ(state.taxRatePct, 19);
  EXPECT_TRUE(state.promotions.isEmpty());
  state.lastSaleId = QStringLiteral("sale-1");
  CustomerEntity c;
  c.id = QStringLiteral("c1");
  const auto withCustomer = state.copyWith({.customer = c});
  EXPECT_EQ(withCustomer.customer, c);
  // The patch both gives a customer and asks to clear it; clearing wins.
  const auto cleared = withCustomer.copyWith({.customer = c, .clearCustomer = true});
  EXPECT_FALSE(cleared.customer.has_value());
  EXPECT_EQ(cleared.lastSaleId, QStringLiteral("sale-1"));
  EXPECT_FALSE(cleared.copyWith({.activeSaleId = std::optional<QString>()}).activeSaleId.has_value());
}

// Each code must read back to the type it came from. Matching is exact, so a capital letter makes
// a code unknown, which gives nullopt and not a default type.
TEST(CartValues, DocumentCodes) {
  for (auto t : {SaleDocType::boletaAfecta, SaleDocType::boletaManual, SaleDocType::factura})
    EXPECT_EQ(saleDocTypeFrom(saleDocTypeCode(t)), t);
  EXPECT_EQ(saleDocTypeCode(SaleDocType::boletaAfecta), QStringLiteral("boleta_afecta"));
  EXPECT_EQ(saleDocTypeFrom(QStringLiteral("Factura")), std::nullopt);
  EXPECT_EQ(facturaTipoCode(FacturaTipo::afecta), 33);
  EXPECT_EQ(facturaTipoCode(FacturaTipo::exenta), 34);
}

}  // namespace
}  // namespace morvia
