// The cart line row: its subtitle and tag in both layouts, its amounts, which quantity
// control it shows and what its buttons call.
#include "features/pos/presentation/widgets/cart_item_row.h"
#include "pos_widgets_fixture.h"

#include "core/theme/app_theme.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

namespace morvia {
namespace {

using test::flushEvents;

// Amounts are in hundredths of a peso, so 119000 shows as $1.190. Both discounts are for the whole
// line and not per unit.
CartItemEntity unitLine(int64_t quantity = 1, int64_t promo = 0, int64_t manual = 0) {
  ProductEntity p;
  p.id = "p1";
  p.name = "Leche Entera 1 L";
  p.sku = "LE-1";
  p.unitPriceCents = 119000;
  CartItemEntity line;
  line.product = p;
  line.quantity = quantity;
  line.promoDiscountCents = promo;
  line.manualDiscountCents = manual;
  return line;
}

// The quantity is a fraction of the price unit, kg, while the sale unit is grams: 0.25 shows as
// 250 g.
CartItemEntity weighedLine() {
  ProductEntity p;
  p.id = "q1";
  p.name = "Queso Gauda";
  p.sku = "QG";
  p.unitPriceCents = 1299000;
  p.saleType = "weight";
  p.priceUnit = "kg";
  p.saleUnit = "g";
  CartItemEntity line;
  line.product = p;
  line.weightQty = 0.25;
  return line;
}

// Hours travel in weightQty, the same field a weighed line uses, so 1.5 here means an hour and a
// half.
CartItemEntity hourlyLine() {
  ServiceEntity s;
  s.id = "s1";
  s.name = "Arriendo de cancha";
  s.unitPriceCents = 1500000;
  s.pricingMode = "hourly";
  CartItemEntity line;
  line.service = s;
  line.weightQty = 1.5;
  return line;
}

// The pricing mode keeps its default, and the line is counted by quantity like a unit product.
CartItemEntity fixedServiceLine() {
  ServiceEntity s;
  s.id = "s2";
  s.name = "Corte de pelo";
  s.unitPriceCents = 800000;
  CartItemEntity line;
  line.service = s;
  return line;
}

// The name is used only in the failure message, to tell which row of the table broke.
struct SubtitleCase {
  const char* name;
  CartItemRowData data;
  QString subtitle;
  std::optional<QString> tag;
};

// Both texts come from static functions, so no widget is needed. A compact line adds its quantity
// only above one and only while it is not current, because the current line shows it in the
// stepper. In the table a promotion hides the manual discount's label, and its names replace the
// generic word when they are known.
TEST(CartItemRowTexts, SubtitleAndTagByLayoutAndLine) {
  const std::vector<SubtitleCase> cases = {
      {"compact unit line of 3, not current", {.line = unitLine(3)}, "LE-1 · ×3", std::nullopt},
      {"compact unit line of 3, current", {.line = unitLine(3), .selected = true}, "LE-1", std::nullopt},
      {"compact unit line of 1", {.line = unitLine(1)}, "LE-1", std::nullopt},
      {"compact weighed line", {.line = weighedLine()}, "250 g · $12.990/kg", std::nullopt},
      {"compact hourly service", {.line = hourlyLine()}, "1,5 hora · $15.000/hora", std::nullopt},
      {"compact fixed service of 2", {.line = [] { auto l = fixedServiceLine(); l.quantity = 2; return l; }()},
       "Servicio · ×2", std::nullopt},
      {"table plain line", {.line = unitLine(3), .table = true}, "LE-1", std::nullopt},
      {"table service line", {.line = fixedServiceLine(), .table = true}, "Servicio", std::nullopt},
      {"table promotion with names",
       {.line = unitLine(2, 20000), .table = true, .promoLabel = QString("2x1, Lunes")},
       "LE-1 · 2x1, Lunes",
       QString("2x1, Lunes")},
      {"table promotion without names", {.line = unitLine(2, 20000), .table = true}, "LE-1 · Promoción",
       QString("Promoción")},
      {"table promotion and manual discount", {.line = unitLine(2, 20000, 5000), .table = true},
       "LE-1 · Promoción", QString("Promoción")},
      {"table manual discount only", {.line = unitLine(2, 0, 5000), .table = true}, "LE-1 · Desc. manual",
       QString("Desc. manual")},
      {"compact line never shows a tag", {.line = unitLine(1, 20000)}, "LE-1", std::nullopt},
  };
  // EXPECT lets the remaining cases run after one fails, so a single run lists every wrong text.
  for (const SubtitleCase& c : cases) {
    EXPECT_EQ(CartItemRow::subtitleFor(c.data), c.subtitle) << c.name;
    EXPECT_EQ(CartItemRow::tagFor(c.data), c.tag) << c.name;
  }
}

class CartItemRowTest : public test::PosWidgetsTest {
 protected:
  // The window is the row's parent and deletes it. Without editable the edit callback stays empty,
  // while the other actions append to calls, which keeps their order.
  CartItemRow* make(CartItemRowData data, bool editable = false) {
    CartItemRowActions actions{.onIncrement = [this] { calls << "+"; },
                               .onDecrement = [this] { calls << "-"; },
                               .onRemove = [this] { calls << "remove"; },
                               .onEditQuantity = editable ? std::function<void()>([this] { calls << "edit"; })
                                                          : std::function<void()>(),
                               .onTap = [this] { calls << "tap"; }};
    auto* row = new CartItemRow(std::move(data), std::move(actions), window.get());
    // No layout manages the row, so its size is set by hand, wide enough for the table form's
    // columns.
    row->setGeometry(0, 0, 900, 80);
    row->show();
    flushEvents();
    return row;
  }
  QStringList calls;
};

// At quantity one the minus button still reports a decrement and not a removal; what that means
// for the line is left to whoever supplied the actions.
TEST_F(CartItemRowTest, UnitLineStepperCallsItsActionsEvenAtQuantityOne) {
  CartItemRow* row = make({.line = unitLine(1), .selected = true});
  EXPECT_TRUE(row->stepper()->isVisible());
  EXPECT_FALSE(row->weightBadge()->isVisible());
  EXPECT_EQ(row->decrementButton()->toolTip(), "Quitar una unidad");
  EXPECT_EQ(row->incrementButton()->toolTip(), "Agregar una unidad");
  EXPECT_GE(row->decrementButton()->width(), 44);
  row->decrementButton()->click();
  row->incrementButton()->click();
  row->removeButton()->click();
  EXPECT_EQ(calls, (QStringList{"-", "+", "remove"}));
  EXPECT_EQ(row->removeButton()->text(), "Eliminar");
  // Without a focus policy a click leaves the keyboard focus where it was.
  EXPECT_EQ(row->decrementButton()->focusPolicy(), Qt::NoFocus);
}

TEST_F(CartItemRowTest, CompactControlsShowOnlyOnTheCurrentLine) {
  CartItemRow* row = make({.line = unitLine(3)});
  EXPECT_FALSE(row->stepper()->isVisible());
  EXPECT_FALSE(row->removeButton()->isVisible());
  // The same widget takes new data in place, so this also checks that hidden controls come back.
  // The actions can be empty since nothing is clicked afterwards.
  row->setData({.line = unitLine(3), .selected = true}, {});
  EXPECT_TRUE(row->stepper()->isVisible());
  // The "×3" goes away once the stepper shows the quantity.
  EXPECT_EQ(row->subtitleLabel()->text(), "LE-1");
}

TEST_F(CartItemRowTest, WeighedAndHourlyLinesShowAnEditableBadge) {
  CartItemRow* row = make({.line = weighedLine(), .table = true}, /*editable=*/true);
  EXPECT_FALSE(row->stepper()->isVisible());
  EXPECT_TRUE(row->weightBadge()->isVisible());
  EXPECT_EQ(row->weightBadge()->toolTip(), "Editar cantidad");
  EXPECT_GE(row->weightBadge()->minimumWidth(), 44);
  EXPECT_EQ(row->priceLabel()->text(), "$12.990/kg");
  // A quarter of $12.990 is 3247.5 pesos, shown as $3.247: the half peso is not rounded up.
  EXPECT_EQ(row->grossLabel()->text(), "$3.247");
  row->weightBadge()->click();
  EXPECT_EQ(calls, QStringList{"edit"});
  // setData replaces the actions along with the data. The next click must add "hours", and a
  // second "edit" would mean the old callback was still connected.
  row->setData({.line = hourlyLine(), .table = true},
               {.onEditQuantity = [this] { calls << "hours"; }});
  EXPECT_EQ(row->weightBadge()->toolTip(), "Editar horas");
  row->weightBadge()->click();
  EXPECT_EQ(calls, (QStringList{"edit", "hours"}));
}

// The gross is taken before discounts: 2 × 119000 = 238000, or $2.380. The promotion and the
// manual discount are added into one figure: 20000 + 5000 = 25000, or $250.
TEST_F(CartItemRowTest, AmountsShowTheGrossAndOneDiscountOfBothKinds) {
  CartItemRow* row = make({.line = unitLine(2, 20000, 5000), .table = true});
  EXPECT_EQ(row->priceLabel()->text(), "$1.190");
  EXPECT_EQ(row->grossLabel()->text(), "$2.380");
  EXPECT_TRUE(row->discountLabel()->isVisible());
  EXPECT_EQ(row->discountLabel()->text(), "-$250");
  row->setData({.line = unitLine(2), .table = true}, {});
  EXPECT_FALSE(row->discountLabel()->isVisible());
}

// The three states are tried from strongest to weakest. A row that is both flashing and current
// takes the flash colour, then the cursor colour once the flash is off, then no colour.
TEST_F(CartItemRowTest, BackgroundFollowsFlashThenCursorAndAClickTaps) {
  CartItemRow* row = make({.line = unitLine(1), .flash = true, .selected = true});
  const ColorScheme colors = AppTheme::of(row).colors;
  EXPECT_EQ(row->targetBackground(), colors.primaryContainer);
  row->setData({.line = unitLine(1), .selected = true}, {.onTap = [this] { calls << "tap"; }});
  EXPECT_EQ(row->targetBackground(), colors.focusOverlay);
  row->setData({.line = unitLine(1)}, {.onTap = [this] { calls << "tap"; }});
  // Zero alpha lets whatever lies behind the row show through.
  EXPECT_EQ(row->targetBackground().alpha(), 0);
  QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  EXPECT_EQ(calls, QStringList{"tap"});
  EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
}

}  // namespace
}  // namespace morvia
