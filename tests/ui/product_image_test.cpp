// The product picture with its initials and hue fallback.
#include "core/widgets/product_image.h"
#include "ui_test_support.h"

namespace morvia {
namespace {

// Checks how a product without a usable picture is drawn, and which picture size is asked for when
// there is one. Plain tests pin the pure helpers first: hue from a name, initials from a name,
// bucket from size and pixel ratio. The widget tests then share a fake image source whose requests
// stay pending until the test resolves or fails them, so the state while loading can be observed.
// The last test renders the widget off screen and reads single pixels.
TEST(ProductHue, IsTheStringHashModulo360) {
  // One character hashes to its own code: "A" is 65, and 65 % 360 stays 65. An empty name has hash
  // 0, so hue 0.
  EXPECT_DOUBLE_EQ(productHue(QStringLiteral("A")), 65);
  EXPECT_DOUBLE_EQ(productHue(QString()), 0);
  EXPECT_DOUBLE_EQ(productHue(QStringLiteral("Pan amasado")), productHue(QStringLiteral("Pan amasado")));
  for (const char* name : {"Leche entera 1L", "Bebida cola 3 litros retornable", "Café molido ñandú"}) {
    const double hue = productHue(QString::fromUtf8(name));
    EXPECT_GE(hue, 0);
    EXPECT_LT(hue, 360);
    EXPECT_DOUBLE_EQ(hue, AppColors::hash31(QString::fromUtf8(name)) % 360);
  }
}

TEST(ProductInitials, Table) {
  const struct {
    const char* name;
    const char* initials;
  } cases[] = {
      {"Pan de molde", "PM"}, {"Leche", "LE"},           {"7 UP", "UP"},       {"de la", "DL"},
      {"   ", "?"},          {"", "?"},                 {"¡Oferta!", "OF"},   {"Coca-Cola 1.5L", "C1"},
      {"ñandú rico", "ÑR"},  {"A", "A"},                {"7 11", "71"},       {"Jugo\u00A0natural", "JN"},
      {"el pan", "PA"},      {"Queso de cabra", "QC"},
  };
  // Short linking words give way when a stronger word exists ("Queso de cabra" gives QC), but
  // still count when nothing else is left ("de la" gives DL). A single usable word lends its first
  // two letters.
  for (const auto& c : cases) EXPECT_EQ(productInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials)) << c.name;
}

TEST(MediaBucket, SmallestBucketNotBelowTheNeed) {
  const struct {
    double size, ratio;
    int bucket;
  } cases[] = {{56, 1, 96}, {96, 1, 96}, {56, 2, 200}, {200, 1, 200}, {201, 1, 400}, {400, 2, 800}, {700, 2, 1200}, {0, 1, 96}};
  // The need is size times ratio: 56 at ratio 2 needs 112, so 200. 700 at ratio 2 needs 1400,
  // beyond the largest bucket in the table, and gets 1200.
  for (const auto& c : cases) EXPECT_EQ(mediaBucketFor(c.size, c.ratio), c.bucket) << c.size << "x" << c.ratio;
}

class ProductImageTest : public test::UiTest {
 protected:
  std::shared_ptr<test::FakeImageSource> images = std::make_shared<test::FakeImageSource>();
};

TEST_F(ProductImageTest, FallbacksWithoutAPicture) {
  EXPECT_EQ(ProductImage({.size = 48}, images).shown(), ProductImage::Shown::icon);
  EXPECT_EQ(ProductImage({.size = 48, .name = QStringLiteral("   ")}, images).shown(), ProductImage::Shown::icon);
  EXPECT_EQ(ProductImage({.imagePath = QString(), .size = 48, .name = QStringLiteral("Pan")}, images).shown(),
            ProductImage::Shown::initials);
  EXPECT_EQ(images->pending.count(), 0);
  // Without a source the picture cannot come, so the name shows.
  EXPECT_EQ(ProductImage({.imagePath = QStringLiteral("p/1.jpg"), .size = 48, .name = QStringLiteral("Pan")}).shown(),
            ProductImage::Shown::initials);
}

TEST_F(ProductImageTest, LoadsTheBucketAndShowsTheIconWhileLoading) {
  ProductImage image({.imagePath = QStringLiteral("org/p1.jpg"), .size = 56, .name = QStringLiteral("Pan")}, images,
                     window.get());
  ASSERT_EQ(images->pending.count(), 1);
  // 56 pixels at ratio 1 round up to the 96 bucket.
  EXPECT_EQ(images->pending.last().args, (QStringList{QStringLiteral("org/p1.jpg"), QStringLiteral("96")}));
  EXPECT_EQ(image.shown(), ProductImage::Shown::icon);
  QImage picture(96, 96, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  images->pending.last().resolve(picture);
  settle();
  EXPECT_EQ(image.shown(), ProductImage::Shown::picture);
  EXPECT_EQ(image.grab().toImage().pixelColor(28, 28), QColor(Qt::blue));

  ProductImage failing({.imagePath = QStringLiteral("org/p2.jpg"), .size = 56, .name = QStringLiteral("Pan")}, images,
                       window.get());
  // The newest pending request belongs to the second widget; the first one is already resolved.
  images->pending.last().fail(Failure(QStringLiteral("404")));
  settle();
  EXPECT_EQ(failing.shown(), ProductImage::Shown::initials);
}

TEST_F(ProductImageTest, WithoutASizeTheLayoutDecidesTheBucket) {
  ProductImage image({.imagePath = QStringLiteral("org/p1.jpg"), .name = QStringLiteral("Pan")}, images, window.get());
  image.resize(300, 180);
  image.show();
  settle();
  ASSERT_FALSE(images->pending.calls.isEmpty());
  // The longer side decides: 300 needs the 400 bucket, while 180 alone would have fitted 200.
  EXPECT_EQ(image.requestedBucket(), 400);
}

bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

// The widget alone, on a transparent background.
QImage render(QWidget* w) {
  QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory, so without this fill the alpha checks would read
  // garbage.
  image.fill(Qt::transparent);
  // Leaving out DrawWindowBackground keeps pixels the widget does not paint transparent.
  w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST_F(ProductImageTest, InitialsPaintOnTheNamesHueInEachMode) {
  const QString name = QStringLiteral("Pan de molde");
  const double hue = productHue(name) / 360.0;
  ProductImage image({.size = 64, .name = name}, images, window.get());
  image.show();
  // (32, 3) is at the middle of the top edge: inside the rounded shape, yet above the letters.
  EXPECT_TRUE(near(render(&image).pixelColor(32, 3), QColor::fromHslF(hue, 0.30, 0.90)));
  EXPECT_EQ(render(&image).pixelColor(0, 0).alpha(), 0);  // clipped to the rounded corner
  applyAppTheme(AppTheme::dark());
  test::flushEvents();
  // The same widget must follow the theme switch: hue and saturation stay, lightness drops from
  // 0.90 to 0.22.
  EXPECT_TRUE(near(render(&image).pixelColor(32, 3), QColor::fromHslF(hue, 0.30, 0.22)));

  ProductImage dimmed({.size = 64, .dimmed = true}, images, window.get());
  dimmed.show();
  EXPECT_NEAR(render(&dimmed).pixelColor(32, 3).alphaF(), 0.4, 0.02);
}

}  // namespace
}  // namespace morvia
