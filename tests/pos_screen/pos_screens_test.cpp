// Renders the selling screen with a 12-line cart in the cafe and the market layout, in
// both themes, at 1024x700 and 1440x900, as PNG files under $MORVIA_TEST_TMP/pos-screens
// (looked at by hand); checks that each was written and that nothing is wider than the
// window.
#include "core/theme/app_theme.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "features/pos/presentation/widgets/cart_item_row.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "pos_page_fixture.h"
#include "screens/screen_capture.h"

#include <QtCore/QDir>

namespace morvia {
namespace {

using test::flushEvents;
using test::waitUntil;

class PosScreensTest : public test::PosPageFixture {};

TEST_F(PosScreensTest, SellingScreenInBothLayoutsThemesAndSizes) {
  const QDir out(qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/pos-screens"));
  QDir().mkpath(out.absolutePath());
  seedMany(14);
  for (const char* layout : {"cafe", "market"}) {
    sellingSettings("products", layout);
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
      applyAppTheme(AppTheme::of(b));
      for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
        auto& p = open(size);
        ASSERT_TRUE(waitUntil([&] {
          return p.bodyMode() == (QLatin1String(layout) == QLatin1String("market") ? PosBodyMode::marketWide
                                                                                    : PosBodyMode::cafeWide);
        }));
        if (pos().state().items.size() < 12) {
          for (int i = 1; i <= 12; ++i) {
            ProductEntity product;
            product.id = QStringLiteral("p%1").arg(i);
            product.orgId = QStringLiteral("o1");
            product.name = QStringLiteral("Producto %1").arg(i);
            product.sku = QStringLiteral("SKU%1").arg(i);
            product.unitPriceCents = 99000 + i * 12000;
            ASSERT_FALSE(test::failureOf(pos().addProduct(product)));
          }
          ASSERT_TRUE(waitUntil([&] { return pos().state().items.size() == 12; }));
          ASSERT_FALSE(test::posFailureOf(pos().updateQuantity(QStringLiteral("p3"), 3)));
        }
        clock->advance(CartPanel::kFlashMs + CartItemRow::kColorAnimationMs);  // highlights and their fade over
        for (int i = 0; i < 4; ++i) flushEvents();
        EXPECT_LE(window->minimumSizeHint().width(), size.width()) << layout;
        const QString name = QStringLiteral("pos-%1-%2-%3x%4.png")
                                 .arg(QLatin1String(layout), b == Brightness::dark ? "dark" : "light")
                                 .arg(size.width())
                                 .arg(size.height());
        EXPECT_TRUE(test::grabWithOverlays(window.get()).save(out.filePath(name))) << name.toStdString();
        window.reset();
        flushEvents();
      }
    }
  }
}

}  // namespace
}  // namespace morvia
