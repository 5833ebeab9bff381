// The real program end to end for the catalogue: the owner creates a goat cheese sold by
// weight, with a barcode and a scale code, from the catalogue's product form, finds it at
// the counter with the scanner and sells half a kilo; then creates a pack of the bakery's
// bread and milk in the form's pack editor and sells the pack. Both sales close with a
// signed boleta. On the way the catalogue is shot in grid and list, light and dark, at
// 1440x900 and 1024x700, with the form, the pack editor and the services page, and the
// keyboard's ring on the form's picture and on a pack row in both themes and sizes.
//
// The server answers each creation with the product the form sends (the routes file is
// written again before each submit); the terminal keeps that answer in its replica, which
// is where the counter finds it.

#include "end_to_end_fixture.h"

namespace morvia::test {
namespace {

const char* const kCreateProduct = "/product.ProductService/CreateProduct";
const char* const kCheeseBarcode = "7801111000024";
const char* const kPackBarcode = "7801111000031";
// The catalogue's grid and list toggle beside its search field, at 1440x900 and 1024x700.
constexpr QPoint kViewToggle(1227, 133);
constexpr QPoint kNarrowViewToggle(864, 133);
// In the pack's form, from "Agregar producto" to the price (past "Fijar en la pantalla
// de venta"), and on to "Crear producto".
constexpr int kTabsToPackPrice = 2;
constexpr int kTabsPriceToSubmit = 2;

product::ProductItem cheese() {
  product::ProductItem p;
  p.set_id("p-cabra");
  p.set_org_id("org-1");
  p.set_sku("QC-500");
  p.set_name("Queso de cabra");
  p.set_barcode(kCheeseBarcode);
  p.set_unit_price_cents(1299000);
  p.set_net_price_cents(1091600);
  p.set_tax_rate_pct(19);
  p.set_sale_type("weight");
  p.set_price_unit("kg");
  p.set_stock_unit("g");
  p.set_sale_unit("g");
  p.set_scale_plu("456");
  p.set_cost_cents(800000);
  p.set_is_pinned(true);
  p.set_active(true);
  p.set_updated_at("2026-12-15T10:00:00Z");
  return p;
}

product::ProductItem breakfastPack() {
  product::ProductItem p;
  p.set_id("p-once");
  p.set_org_id("org-1");
  p.set_sku("PK-ONCE");
  p.set_name("Pack once");
  p.set_barcode(kPackBarcode);
  p.set_unit_price_cents(250000);
  p.set_net_price_cents(210100);
  p.set_tax_rate_pct(19);
  p.set_sale_type("unit");
  p.set_price_unit("unit");
  p.set_stock_unit("unit");
  p.set_sale_unit("unit");
  p.set_is_pack(true);
  for (const char* id : {"p-pan", "p-leche"}) {
    auto* item = p.add_pack_items();
    item->set_product_id(id);
    item->set_quantity(1);
  }
  p.set_active(true);
  p.set_updated_at("2026-12-15T10:05:00Z");
  return p;
}

class CatalogEndToEnd : public EndToEnd {
 protected:
  // The server's answer to the next creation.
  void serveCreated(const product::ProductItem& created) {
    product::ProductResponse answer;
    *answer.mutable_product() = created;
    extraRoutes = route(kCreateProduct, 0, {}, &answer);
    writeRoutes(routes(true));
  }

  // At the counter with one line in the cart: checkout, cash, the sale uploaded, the
  // completed sheet, the ticket's preview; ends on the empty counter. Gives the sale.
  sale::CreateSaleRequest chargeInCash(const QString& tag, const QString& tendered) {
    const int sales = callsTo(kCreateSale);
    key(QStringLiteral("Return"));  // Enter on the empty code field opens checkout
    shotChanged(tag + QStringLiteral("-checkout"));
    key(QStringLiteral("F2"));
    type(tendered);
    shotChanged(tag + QStringLiteral("-cash-tendered"));
    key(QStringLiteral("Return"));
    sale::CreateSaleRequest sold;
    EXPECT_TRUE(waitUntil([&] { return callsTo(kCreateSale) > sales; }, 20000))
        << tag.toStdString() << ": the sale was not uploaded; calls:\n" << calledPaths();
    if (callsTo(kCreateSale) > sales) {
      EXPECT_TRUE(sold.ParseFromString(requestsTo(kCreateSale).back().toStdString()));
    }
    shotChanged(tag + QStringLiteral("-completed"));
    key(QStringLiteral("Return"));  // "Listo"; without a printer the ticket's preview follows
    shotChanged(tag + QStringLiteral("-ticket-preview"));
    key(QStringLiteral("Escape"));
    shotChanged(tag + QStringLiteral("-next-sale"));
    return sold;
  }
};

TEST_F(CatalogEndToEnd, AProductAndAPackMadeInTheFormAreScannedAndSoldAtTheCounter) {
  startServer();
  writeRoutes(routes(true));
  startDisplay();
  startProgram();
  resize(1440, 900);
  signInAndEnrol();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitUntil([&] { return callsTo(kProductsPull) >= 1 && callsTo(kPaymentKinds) >= 1; }, 20000))
      << "the catalogue was not pulled; calls:\n" << calledPaths();
  const QImage home = shot(QStringLiteral("home"));
  // A step shot at 1440x900, then at 1024x700, and back to 1440x900. The open dialog keeps
  // the keyboard through the resizes, and the narrower form scrolls to it.
  const auto shotAtBothSizes = [&](const QString& name) {
    shot(name + QStringLiteral("-1440x900"), 1500);
    resize(1024, 700);
    shot(name + QStringLiteral("-1024x700"), 3000);
    resize(1440, 900);
  };
  // "Agregar producto" has the keyboard: it opens the product picker, where the product is
  // found by name and taken.
  const auto addComponent = [&](const QString& name, const QString& tag) {
    key(QStringLiteral("space"));
    const QImage picker = shotChanged(QStringLiteral("pack-picker-") + tag);
    type(name);
    shotChanged(QStringLiteral("pack-picker-%1-%2").arg(name, tag), picker);
    keys({QStringLiteral("Tab"), QStringLiteral("Down"), QStringLiteral("Return")});
  };

  // The catalogue, then "Nuevo producto" in its bar.
  click(productsCard());
  const QImage catalogue = shotChanged(QStringLiteral("catalogue-grid-1440x900"), home);
  // A name typed and Escape asks before dropping it; Return keeps the form (the question
  // opens on "Cancelar"), and Escape then Tab and Return discard it.
  click(kNewInBar);
  const QImage draft = shotChanged(QStringLiteral("form-draft"), catalogue, 8000, 0.05);
  type(QStringLiteral("Borrador"));
  const QImage typed = shot(QStringLiteral("form-draft-typed"), 1500);
  key(QStringLiteral("Escape"));
  shotChanged(QStringLiteral("form-draft-discard-question"), typed);
  key(QStringLiteral("Return"));
  const QImage kept = shotChanged(QStringLiteral("form-draft-kept"));
  EXPECT_LT(difference(typed, kept), 0.01) << "Return on the question did not keep the form";
  key(QStringLiteral("Escape"));
  shotChanged(QStringLiteral("form-draft-discard-question-again"), kept);
  keys({QStringLiteral("Tab"), QStringLiteral("Return")});
  const QImage dropped = shotChanged(QStringLiteral("form-draft-discarded"));
  EXPECT_LT(difference(catalogue, dropped), 0.01) << "the draft was not discarded";
  EXPECT_GT(difference(draft, dropped), 0.05);
  EXPECT_EQ(callsTo(kCreateProduct), 0);

  click(kNewInBar);
  const QImage form = shotChanged(QStringLiteral("form-new"), catalogue, 8000, 0.05);
  EXPECT_GT(difference(catalogue, form), 0.05) << "the product form did not open";
  EXPECT_LT(difference(draft, form), 0.01) << "the new form keeps the discarded draft";

  // The cheese, by keyboard: the name has the keyboard; Tab walks the form in its order,
  // first to the picture (its ring shows), then the SKU.
  type(QStringLiteral("Queso de cabra"));
  key(QStringLiteral("Tab"));
  shotAtBothSizes(QStringLiteral("form-picture-focus-light"));
  key(QStringLiteral("Tab"));
  type(QStringLiteral("QC-500"));
  key(QStringLiteral("Tab"));
  type(QString::fromLatin1(kCheeseBarcode));
  shot(QStringLiteral("form-cheese-ids"), 1500);
  // Brand, category, "Producto simple", "Pack", "Unidad", then "Peso".
  for (int i = 0; i < 6; ++i) key(QStringLiteral("Tab"));
  key(QStringLiteral("space"));
  shot(QStringLiteral("form-cheese-weight"), 1500);
  // "Volumen a granel", the sale unit (grams), the minimum, then the scale code.
  for (int i = 0; i < 4; ++i) key(QStringLiteral("Tab"));
  type(QStringLiteral("456"));
  // The exemption, then pinned to the counter's quick grid.
  keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("Tab")});
  // Amounts a peso field refuses, each with its message under the field: a sign, an
  // exponent, a decimal comma, digits past what a price holds. What is refused never
  // enters the field, and the product goes out with the price and cost typed after them.
  for (const QString& refused : {QStringLiteral("-1"), QStringLiteral("1e9"), QStringLiteral("1,5"),
                                 QStringLiteral("12345678901234567")}) {
    type(refused);
    shot(QStringLiteral("form-price-refused-") + QString(refused).replace(QLatin1Char(','), QLatin1Char('_')), 1500);
    key(QStringLiteral("ctrl+a"));
    key(QStringLiteral("BackSpace"));
  }
  type(QStringLiteral("12990"));
  key(QStringLiteral("Tab"));
  type(QStringLiteral("1.5"));
  shot(QStringLiteral("form-cost-refused"), 1500);
  key(QStringLiteral("ctrl+a"));
  type(QStringLiteral("8000"));
  shot(QStringLiteral("form-cheese-filled"), 1500);
  serveCreated(cheese());
  keys({QStringLiteral("Tab"), QStringLiteral("space")});  // "Crear producto"
  ASSERT_TRUE(waitUntil([&] { return callsTo(kCreateProduct) == 1; }, 20000))
      << "the cheese was not sent; calls:\n" << calledPaths();
  {
    product::CreateProductRequest sent;
    ASSERT_TRUE(sent.ParseFromString(requestsTo(kCreateProduct).back().toStdString()));
    EXPECT_EQ(sent.name(), "Queso de cabra");
    EXPECT_EQ(sent.sku(), "QC-500");
    EXPECT_EQ(sent.barcode(), kCheeseBarcode);
    EXPECT_EQ(sent.scale_plu(), "456");
    EXPECT_EQ(sent.sale_type(), "weight");
    EXPECT_EQ(sent.price_unit(), "kg");
    EXPECT_EQ(sent.sale_unit(), "g");
    EXPECT_EQ(sent.unit_price_cents(), 1299000);
    EXPECT_EQ(sent.net_price_cents(), 1091600);  // 12.990 less its 19 % (2.074)
    EXPECT_EQ(sent.cost_cents(), 800000);
    EXPECT_TRUE(sent.is_pinned());
    EXPECT_FALSE(sent.is_pack());
  }
  const QImage withCheese = shotChanged(QStringLiteral("catalogue-with-cheese"), form);

  // At the counter: the scanner finds the cheese, the weight is asked in grams.
  click(menuRow(QStringLiteral("Inicio")));
  const QImage homeAgain = shotChanged(QStringLiteral("home-again"), withCheese);
  click(posCard());
  const QImage emptySale = shotChanged(QStringLiteral("pos-empty"), homeAgain);
  scan(QString::fromLatin1(kCheeseBarcode));
  shotChanged(QStringLiteral("pos-cheese-weight"), emptySale);
  type(QStringLiteral("500"));
  key(QStringLiteral("Return"));
  const QImage cheeseLine = shotChanged(QStringLiteral("pos-cheese-line"));
  EXPECT_GT(difference(emptySale, cheeseLine), 0.005) << "the cheese is not in the cart";
  const sale::CreateSaleRequest cheeseSale = chargeInCash(QStringLiteral("cheese"), QStringLiteral("10000"));
  EXPECT_EQ(cheeseSale.total_cents(), 649500) << "half a kilo at 12.990 the kilo";
  ASSERT_EQ(cheeseSale.items_size(), 1);
  EXPECT_EQ(cheeseSale.items(0).product_id(), "p-cabra");
  EXPECT_DOUBLE_EQ(cheeseSale.items(0).weight_qty(), 0.5);
  EXPECT_EQ(cheeseSale.items(0).weight_unit(), "kg");
  expectSignedBoleta(649500, 1);

  // Back to the catalogue: a pack of the bread and the milk from the form's pack editor.
  click(kPosBack);
  const QImage home3 = shotChanged(QStringLiteral("home-after-cheese"));
  click(productsCard());
  const QImage catalogue2 = shotChanged(QStringLiteral("catalogue-before-pack"), home3);
  click(kNewInBar);
  const QImage packForm = shotChanged(QStringLiteral("form-pack-new"), catalogue2);
  type(QStringLiteral("Pack once"));
  keys({QStringLiteral("Tab"), QStringLiteral("Tab")});  // the picture, then the SKU
  type(QStringLiteral("PK-ONCE"));
  key(QStringLiteral("Tab"));
  type(QString::fromLatin1(kPackBarcode));
  // Brand, category, "Producto simple", then "Pack".
  for (int i = 0; i < 4; ++i) key(QStringLiteral("Tab"));
  key(QStringLiteral("space"));
  shotChanged(QStringLiteral("form-pack-editor-empty"), packForm);
  // The bread, then the milk; the keyboard is back on "Agregar producto" after each.
  key(QStringLiteral("Tab"));
  addComponent(QStringLiteral("pan"), QStringLiteral("light"));
  shotChanged(QStringLiteral("form-pack-one-row"));
  addComponent(QStringLiteral("leche"), QStringLiteral("light"));
  shotChanged(QStringLiteral("form-pack-two-rows"));
  // Shift+Tab from "Agregar producto" reaches the last row's "Quitar" (rows come before the
  // button in the Tab order); Tab goes back to the button.
  key(QStringLiteral("shift+Tab"));
  shotAtBothSizes(QStringLiteral("form-pack-row-focus-light"));
  key(QStringLiteral("Tab"));
  // Its price: two of the bakery's breakfasts for less than the parts.
  for (int i = 0; i < kTabsToPackPrice; ++i) key(QStringLiteral("Tab"));
  type(QStringLiteral("2500"));
  shot(QStringLiteral("form-pack-priced"), 1500);
  serveCreated(breakfastPack());
  for (int i = 0; i < kTabsPriceToSubmit; ++i) key(QStringLiteral("Tab"));
  key(QStringLiteral("space"));  // "Crear producto"
  ASSERT_TRUE(waitUntil([&] { return callsTo(kCreateProduct) == 2; }, 20000))
      << "the pack was not sent; calls:\n" << calledPaths();
  {
    product::CreateProductRequest sent;
    ASSERT_TRUE(sent.ParseFromString(requestsTo(kCreateProduct).back().toStdString()));
    EXPECT_EQ(sent.name(), "Pack once");
    EXPECT_EQ(sent.barcode(), kPackBarcode);
    EXPECT_TRUE(sent.is_pack());
    EXPECT_EQ(sent.sale_type(), "unit");
    EXPECT_EQ(sent.scale_plu(), "");
    EXPECT_EQ(sent.unit_price_cents(), 250000);
    EXPECT_EQ(sent.net_price_cents(), 210100);
    ASSERT_EQ(sent.pack_items_size(), 2);
    EXPECT_EQ(sent.pack_items(0).product_id(), "p-pan");
    EXPECT_EQ(sent.pack_items(1).product_id(), "p-leche");
    EXPECT_EQ(sent.pack_items(0).quantity(), 1);
    EXPECT_EQ(sent.pack_items(1).quantity(), 1);
  }
  const QImage withPack = shotChanged(QStringLiteral("catalogue-with-pack"));

  // The pack at the counter, scanned and sold.
  click(menuRow(QStringLiteral("Inicio")));
  const QImage home4 = shotChanged(QStringLiteral("home-before-pack-sale"), withPack);
  click(posCard());
  const QImage emptyAgain = shotChanged(QStringLiteral("pos-empty-again"), home4);
  scan(QString::fromLatin1(kPackBarcode));
  const QImage packLine = shotChanged(QStringLiteral("pos-pack-line"), emptyAgain);
  EXPECT_GT(difference(emptyAgain, packLine), 0.005) << "the pack is not in the cart";
  const sale::CreateSaleRequest packSale = chargeInCash(QStringLiteral("pack"), QStringLiteral("5000"));
  EXPECT_EQ(packSale.total_cents(), 250000);
  ASSERT_EQ(packSale.items_size(), 1);
  EXPECT_EQ(packSale.items(0).product_id(), "p-once");
  EXPECT_EQ(packSale.items(0).quantity(), 1);
  expectSignedBoleta(250000, 2);

  // The catalogue with both, in grid and list, light and dark, at both sizes; then the
  // services page.
  click(kPosBack);
  const QImage home5 = shotChanged(QStringLiteral("home-after-pack"));
  click(productsCard());
  const QImage grid = shotChanged(QStringLiteral("catalogue-grid-light-1440x900"), home5);
  click(kViewToggle);
  const QImage list = shotChanged(QStringLiteral("catalogue-list-light-1440x900"), grid);
  EXPECT_GT(difference(grid, list), 0.02) << "the list did not replace the grid";
  resize(1024, 700);
  const QImage narrowList = shot(QStringLiteral("catalogue-list-light-1024x700"));
  click(kNarrowViewToggle);
  shotChanged(QStringLiteral("catalogue-grid-light-1024x700"), narrowList);
  resize(1440, 900);
  shot(QStringLiteral("catalogue-grid-light-1440x900-again"));
  theme(true);
  const QImage darkGrid = shotChanged(QStringLiteral("catalogue-grid-dark-1440x900"));
  EXPECT_LT(meanLightness(darkGrid), 0.3) << "the catalogue is not dark";
  click(kViewToggle);
  shotChanged(QStringLiteral("catalogue-list-dark-1440x900"), darkGrid);
  resize(1024, 700);
  const QImage darkNarrowList = shot(QStringLiteral("catalogue-list-dark-1024x700"));
  click(kNarrowViewToggle);
  shotChanged(QStringLiteral("catalogue-grid-dark-1024x700"), darkNarrowList);
  resize(1440, 900);
  shot(QStringLiteral("catalogue-grid-dark-1440x900-again"));
  const QImage beforeForm = lastShot;
  click(kNewInBar);
  shotChanged(QStringLiteral("form-new-dark-1440x900"), beforeForm);
  // In the dark: the picture's ring, then a pack with the bread and the keyboard on its
  // row's "Quitar", at both sizes; Escape drops it all.
  key(QStringLiteral("Tab"));
  shotAtBothSizes(QStringLiteral("form-picture-focus-dark"));
  // SKU, barcode, brand, category, "Producto simple", then "Pack".
  for (int i = 0; i < 6; ++i) key(QStringLiteral("Tab"));
  key(QStringLiteral("space"));
  key(QStringLiteral("Tab"));
  addComponent(QStringLiteral("pan"), QStringLiteral("dark"));
  shotChanged(QStringLiteral("form-pack-one-row-dark"));
  key(QStringLiteral("shift+Tab"));
  shotAtBothSizes(QStringLiteral("form-pack-row-focus-dark"));
  key(QStringLiteral("Escape"));
  shotChanged(QStringLiteral("form-closed-dark"));
  click(menuRow(QStringLiteral("Servicios")));
  shotChanged(QStringLiteral("services-dark-1440x900"));
  resize(1024, 700);
  shot(QStringLiteral("services-dark-1024x700"));
  resize(1440, 900);
  theme(false);
  shotChanged(QStringLiteral("services-light-1440x900"));
  resize(1024, 700);
  shot(QStringLiteral("services-light-1024x700"));
}

}  // namespace
}  // namespace morvia::test
