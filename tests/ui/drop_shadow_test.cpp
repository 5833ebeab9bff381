// The drop shadow: a sibling under its target that follows it (geometry, visibility,
// parent, stacking, life) and draws outside the target's edge, not over it, with the
// look the graphics effect had.
#include "core/widgets/drop_shadow.h"
#include "ui_test_support.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsDropShadowEffect>

namespace morvia {
namespace {

class DropShadowTest : public test::UiTest {
 protected:
  static BoxShadow look() { return {QColor(0, 0, 0, 128), QPointF(0, 8), 24, 0}; }

  // A card as the kit styles them (surface fill, corners of 24).
  static QFrame* card(QWidget* parent, const QRect& geometry) {
    auto* frame = new QFrame(parent);
    frame->setProperty("card", true);
    frame->setGeometry(geometry);
    return frame;
  }
  static DropShadow* shadowOf(QWidget* target) {
    return new DropShadow(target, AppRadius::xl, [](const AppTheme&) { return look(); });
  }
  // Where the shadow should be for a target at `r`: moved by the offset, grown by the blur.
  static QRect expected(const QRect& r) { return r.translated(0, 8).adjusted(-24, -24, 24, 24); }
  static bool justUnder(const DropShadow* shadow) {
    const QObjectList siblings = shadow->target()->parentWidget()->children();
    return siblings.indexOf(shadow) + 1 == siblings.indexOf(shadow->target());
  }
};

TEST_F(DropShadowTest, FollowsItsTargetsGeometryVisibilityParentStackingAndLife) {
  auto* parent = new QWidget(window.get());
  parent->setGeometry(0, 0, 600, 400);
  parent->show();
  QFrame* target = card(parent, QRect(40, 40, 200, 120));
  auto* other = new QWidget(parent);  // made after the target: above it
  other->setGeometry(300, 40, 100, 100);
  target->show();
  other->show();
  QPointer<DropShadow> shadow = shadowOf(target);
  ASSERT_EQ(shadow->parentWidget(), parent);
  EXPECT_EQ(shadow->geometry(), expected(target->geometry()));
  EXPECT_TRUE(shadow->isVisible());
  EXPECT_TRUE(justUnder(shadow));
  EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));

  target->setGeometry(70, 90, 260, 150);
  EXPECT_EQ(shadow->geometry(), expected(QRect(70, 90, 260, 150)));

  target->hide();
  EXPECT_FALSE(shadow->isVisible());
  target->show();
  EXPECT_TRUE(shadow->isVisible());
  parent->hide();
  parent->show();
  EXPECT_TRUE(shadow->isVisible());

  other->lower();
  target->raise();
  EXPECT_TRUE(justUnder(shadow));

  auto* elsewhere = new QWidget(window.get());
  elsewhere->setGeometry(0, 400, 600, 400);
  elsewhere->show();
  target->setParent(elsewhere);
  EXPECT_EQ(shadow->parentWidget(), elsewhere);
  EXPECT_FALSE(shadow->isVisible());  // as its target, until shown again
  target->show();
  EXPECT_TRUE(shadow->isVisible());
  EXPECT_EQ(shadow->geometry(), expected(target->geometry()));
  EXPECT_TRUE(justUnder(shadow));

  delete target;
  EXPECT_TRUE(shadow.isNull());
}

// Targets built before their window shows, as pages build them: without a parent yet
// (the home's cards, given to their grid later), hidden by hand before the first show.
TEST_F(DropShadowTest, TargetsBuiltBeforeTheirWindowShowTakeTheirShadowAlong) {
  auto* page = new QWidget;
  auto* orphan = new QFrame;
  QPointer<DropShadow> orphanShadow = shadowOf(orphan);
  EXPECT_FALSE(orphanShadow->isVisible());
  orphan->setParent(page);
  orphan->setGeometry(10, 10, 100, 60);
  QFrame* hidden = card(page, QRect(10, 200, 100, 60));
  hidden->hide();
  DropShadow* hiddenShadow = shadowOf(hidden);
  page->setParent(window.get());
  page->show();
  EXPECT_EQ(orphanShadow->parentWidget(), page);
  EXPECT_TRUE(orphanShadow->isVisible());
  EXPECT_EQ(orphanShadow->geometry(), expected(QRect(10, 10, 100, 60)));
  EXPECT_FALSE(hiddenShadow->isVisible());

  // Added to a page already shown, it shows when its target does.
  QFrame* late = card(page, QRect(200, 10, 100, 60));
  DropShadow* lateShadow = shadowOf(late);
  EXPECT_FALSE(lateShadow->isVisible());
  late->show();
  EXPECT_TRUE(lateShadow->isVisible());

  delete page;
  EXPECT_TRUE(orphanShadow.isNull());
}

// The picture: the shadow darkens the page outside the card's edge (more below it than
// above, by its offset, and outside the rounded corners), never the card itself, and
// reaches as far and as dark as the graphics effect with the same look did.
TEST_F(DropShadowTest, DrawsOutsideTheCardAsTheGraphicsEffectDid) {
  const QRect at(60, 60, 240, 160);
  const auto render = [&](bool withEffect) {
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    page.setPalette(palette);
    page.resize(360, 300);
    QFrame* target = card(&page, at);
    if (withEffect) {
      auto* effect = new QGraphicsDropShadowEffect(target);
      effect->setColor(look().color);
      effect->setOffset(look().offset);
      effect->setBlurRadius(look().blurRadius);
      target->setGraphicsEffect(effect);
    } else {
      shadowOf(target);
    }
    page.show();
    settle();
    return page.grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  const QImage drawn = render(false);
  const QImage reference = render(true);
  const QColor surface = AppTheme::light().colors.surface;
  const auto darkness = [&](int x, int y) { return 255 - qGray(drawn.pixel(x, y)); };
  const int middle = at.center().x();

  EXPECT_EQ(drawn.pixelColor(at.center()), surface);
  EXPECT_EQ(drawn.pixelColor(middle, at.bottom() - 1), surface);  // the card's edge, inside
  EXPECT_EQ(drawn.pixelColor(at.left() + 1, at.center().y()), surface);
  EXPECT_GT(darkness(middle, at.bottom() + 4), 40);
  EXPECT_GT(darkness(middle, at.bottom() + 4), darkness(middle, at.top() - 4) + 20);
  EXPECT_GT(darkness(at.left() + 1, at.bottom() - 1), 20);  // outside the rounded corner
  EXPECT_EQ(drawn.pixelColor(middle, at.bottom() + 8 + 24 + 2), QColor(0xF0, 0xF0, 0xF0));

  int worst = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) worst = std::max(worst, std::abs(qGray(drawn.pixel(x, y)) - qGray(reference.pixel(x, y))));
  EXPECT_LE(worst, 4);
}

}  // namespace
}  // namespace morvia
