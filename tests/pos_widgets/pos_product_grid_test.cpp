// The quick product grid: its metrics by width, the tiles' badge, border and pin, the
// category bar's selection and its sideways wheel, and the strip.
#include "core/theme/app_text_styles.h"
#include "database/daos/products_dao.h"
#include "features/pos/presentation/widgets/pos_product_grid.h"
#include "pos_widgets_fixture.h"

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace morvia {
namespace {

using test::flushEvents;

// Checks the quick product grid, the category bar and the product strip by feeding them data,
// simulating clicks and wheel turns, and reading back their cards, pills and chips. The metrics
// cases follow one sum: take 48 of margins and 16 per gap off the width, share the rest among one
// to five columns, divide by 1.2, and hold the height at 150 or more. So 430 gives (430 - 48 - 16)
// / 2 / 1.2 = 152.5, while 1000 gives 148, raised to 150. Choices leave the widgets through the
// callbacks given to their constructors.
TEST(PosGridMetricsTest, ColumnsAndTileHeightByWidth) {
  struct Case {
    double width;
    PosGridMetrics expected;
  };
  const std::vector<Case> cases = {
      {430, {2, 152.5}},  {1000, {5, 150}},     {1400, {5, (1400 - 48 - 64) / 5.0 / 1.2}},
      {3000, {5, (3000 - 48 - 64) / 5.0 / 1.2}}, {300, {1, 210}}, {200, {1, 150}},
      {142, {1, 150}},    {100, {1, 150}},
  };
  for (const Case& c : cases) {
    const PosGridMetrics m = posGridMetrics(c.width);
    EXPECT_EQ(m.columns, c.expected.columns) << c.width;
    EXPECT_NEAR(m.tileHeight, c.expected.tileHeight, 1e-9) << c.width;
  }
}

class PosProductGridTest : public test::PosWidgetsTest {
 protected:
  // Prices are in hundredths, so 129000 shows as "$1.290"; a weighed tile also gets its unit, as
  // in "$1.290 / kg".
  static ProductEntity tile(const char* id, bool pinned = false, bool weighed = false) {
    ProductEntity p = product(id, 129000);
    p.isPinned = pinned;
    if (weighed) {
      p.saleType = "weight";
      p.priceUnit = "kg";
    }
    return p;
  }
};

TEST_F(PosProductGridTest, TilesShowTheCountBadgeOrThePinAndClicksAdd) {
  QList<ProductEntity> added;
  // The window owns the grid as its parent, so the test never deletes it.
  auto* grid = new PosProductGrid([&](const ProductEntity& p) { added << p; }, nullptr, window.get());
  grid->setGeometry(0, 0, 1000, 600);
  grid->show();
  // The second argument maps product ids to cart counts. "pinnedInCart" has both a pin and a
  // count, to show that the badge takes the pin's place.
  grid->setProducts({tile("a"), tile("pinned", true), tile("pinnedInCart", true), tile("w", false, true)},
                    {{"a", 5}, {"pinnedInCart", 2}});
  // Lets queued events, layout requests among them, run before the card heights are read.
  flushEvents();
  const auto cards = grid->cards();
  ASSERT_EQ(cards.size(), 4);
  EXPECT_EQ(grid->metrics(), posGridMetrics(1000));
  EXPECT_TRUE(cards[0]->showsBadge());
  EXPECT_EQ(cards[0]->inCartCount(), 5);
  EXPECT_FALSE(cards[1]->showsBadge());
  EXPECT_TRUE(cards[1]->showsPin());
  EXPECT_TRUE(cards[2]->showsBadge());
  EXPECT_FALSE(cards[2]->showsPin());
  EXPECT_FALSE(cards[3]->showsBadge());  // weighed lines never count
  EXPECT_EQ(ProductCard::priceText(cards[0]->product()), "$1.290");
  EXPECT_EQ(ProductCard::priceText(cards[3]->product()), "$1.290 / kg");
  EXPECT_EQ(cards[0]->height(), 150);
  EXPECT_EQ(cards[0]->focusPolicy(), Qt::NoFocus);
  // Same category, same tint.
  EXPECT_EQ(cards[0]->tint(), cards[1]->tint());
  QTest::mouseClick(cards[1], Qt::LeftButton);
  ASSERT_EQ(added.size(), 1);
  EXPECT_EQ(added[0].id, "pinned");
}

TEST_F(PosProductGridTest, CategoryBarSelectsByNameAndNoneMeansBestSellers) {
  QList<std::optional<QString>> chosen;
  PosCategoryBar bar([&](const std::optional<QString>& name) { chosen << name; }, window.get());
  bar.setGeometry(0, 0, 600, PosCategoryBar::kHeight);
  bar.show();
  // Two categories make three pills, because the best-sellers pill comes first and has no count.
  // Selection is matched by name.
  bar.setCategories({{12, "Lácteos"}, {3, "Panadería"}}, QString("Lácteos"));
  ASSERT_EQ(bar.pills().size(), 3);
  EXPECT_EQ(bar.pills()[0]->label(), "Más vendidos");
  EXPECT_FALSE(bar.pills()[0]->count().has_value());
  EXPECT_FALSE(bar.pills()[0]->isSelected());
  EXPECT_TRUE(bar.pills()[1]->isSelected());
  EXPECT_EQ(bar.pills()[1]->count(), 12);
  // A large count prints grouped, as every other count on the screen.
  bar.setCategories({{125001, "Bebidas"}}, std::nullopt);
  EXPECT_EQ(bar.pills()[1]->countText(), "125.001");
  // The pill must have room for name and count together, measured in the fonts of both texts, or a
  // six-digit count would be cut.
  EXPECT_GE(bar.pills()[1]->sizeHint().width(),
            QFontMetrics(AppTextStyles::bodyMedium().withWeight(500).font()).horizontalAdvance("Bebidas") +
                QFontMetrics(AppTextStyles::labelSmall().tabular().font()).horizontalAdvance("125.001"));
  bar.setCategories({{12, "Lácteos"}, {3, "Panadería"}}, QString("Lácteos"));
  // Clicking a selected pill does not toggle it off: the callback gets "Lácteos" again, and the
  // best-sellers pill then gives an empty optional.
  bar.pills()[1]->click();  // the selected pill again: the same value
  bar.pills()[0]->click();
  EXPECT_EQ(chosen, (QList<std::optional<QString>>{QString("Lácteos"), std::nullopt}));
  // A name that matches no category leaves every pill unselected.
  bar.setCategories({{12, "Lácteos"}}, QString("Bebidas"));
  for (CategoryPill* pill : bar.pills()) EXPECT_FALSE(pill->isSelected());
  bar.setCategories({{12, "Lácteos"}}, std::nullopt);
  EXPECT_TRUE(bar.pills()[0]->isSelected());
  EXPECT_EQ(bar.pills()[0]->focusPolicy(), Qt::NoFocus);
}

TEST_F(PosProductGridTest, AVerticalWheelScrollsTheCategoryBarSideways) {
  PosCategoryBar bar([](const std::optional<QString>&) {}, window.get());
  bar.setGeometry(0, 0, 300, PosCategoryBar::kHeight);
  bar.show();
  QList<db::RootCategory> many;
  for (int i = 0; i < 20; ++i) many.append({i, QStringLiteral("Categoría %1").arg(i)});
  bar.setCategories(many, std::nullopt);
  flushEvents();
  QScrollBar* sideways = bar.scrollArea()->horizontalScrollBar();
  // The pills must overflow the 300 pixels, or there would be nothing to scroll and the checks
  // below would mean nothing.
  ASSERT_GT(sideways->maximum(), 0);
  QWidget* viewport = bar.scrollArea()->viewport();
  const QPointF at(10, 10);
  // The pixel delta of -40 and the angle delta of -120 differ on purpose: a scroll value of 40
  // shows that the pixels are used, with the sign turned round.
  QWheelEvent down(at, viewport->mapToGlobal(at), QPoint(0, -40), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &down);
  EXPECT_EQ(sideways->value(), 40);
  // From 40, a turn of 400 pixels back would reach -360; the scroll bar's range holds it at 0.
  QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(0, 400), QPoint(0, 480), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &up);
  EXPECT_EQ(sideways->value(), 0);  // held at the start
}

TEST_F(PosProductGridTest, StripChipsAddTheirProduct) {
  QList<QString> added;
  PosProductStrip strip([&](const ProductEntity& p) { added << p.id; }, window.get());
  strip.setGeometry(0, 0, 600, PosProductStrip::kHeight);
  strip.show();
  strip.setProducts({tile("a"), tile("b")});
  ASSERT_EQ(strip.chips().size(), 2);
  EXPECT_EQ(strip.chips()[1]->focusPolicy(), Qt::NoFocus);
  // The second chip is clicked, so an index mix-up would show as "a".
  strip.chips()[1]->click();
  EXPECT_EQ(added, QList<QString>{"b"});
}

}  // namespace
}  // namespace morvia
