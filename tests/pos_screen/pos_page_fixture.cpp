/*
 * Builds the selling screen in a real window for tests and drives it by key events, as a cashier
 * would. SetUp prepares the session, terminal, payment kinds and router; a test then seeds
 * products and calls open, which builds the page over the shared scope and router. TearDown takes
 * these apart in reverse, so the page goes before the router it refers to.
 */
#include "pos_page_fixture.h"

#include "core/router/route_table.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/search_text_field.h"
#include "features/sync/domain/connectivity.h"
#include "domain/lookup_sources.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "platform/future.h"
#include "platform/ready_future.h"

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

namespace morvia::test {

namespace {
// The seeded products have no pictures; the tiles show their initials.
struct ScreenNoImages final : ProductImageSource {
  Future<QImage> load(const QString&, int) override {
    return failedFuture<QImage>(std::make_exception_ptr(Failure(QStringLiteral("sin imagen"))));
  }
};
}  // namespace

void PosPageFixture::SetUp() {
  PosScreenFixture::SetUp();
  loadAppFonts();
  scope.overrideValue<ProductImageSource>(productImageSourceProvider, std::make_shared<ScreenNoImages>());
  signIn();
  enrol();
  sellingSettings("products");
  addPaymentKind("cash", "Efectivo", true, true);
  addPaymentKind("card_debit", "Tarjeta de débito", false, false);
  router = std::make_unique<AppRouter>(
      [] {
        // Signed in, enrolled and with no permission redirect, so the router has no reason from
        // these inputs to leave "/pos".
        RedirectInputs in;
        in.signedIn = true;
        in.enrolled = true;
        in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
        return in;
      },
      appRoutes(), QStringLiteral("/pos"));
}

void PosPageFixture::TearDown() {
  // Dialogs go first, while the window they were opened over still exists.
  for (auto* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
  flushEvents();
  window.reset();
  flushEvents();
  router.reset();
  PosScreenFixture::TearDown();
  // The theme is application-wide, so a test that ended in dark would otherwise pass it on to the
  // next.
  applyAppTheme(AppTheme::light());
}

PosPage& PosPageFixture::open(QSize size) {
  window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  // The window owns the page: resetting the window deletes it, and `page` must not be used until
  // the next open.
  page = new PosPage(scope, *router, window.get());
  layout->addWidget(page);
  window->resize(size);
  window->show();
  // EXPECT, because gtest's ASSERT macros cannot return from a function with a result.
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_TRUE(waitUntil([&] { return pos().terminalId() == QStringLiteral("d1"); }));
  flushEvents();
  page->focusInput();
  return *page;
}

PosNotifier& PosPageFixture::pos() { return *scope.read(posNotifierProvider); }

void PosPageFixture::seedMany(int count) {
  QList<SeedProduct> rows;
  const char* names[] = {"Pan amasado", "Leche entera 1 L", "Café de grano", "Queso mantecoso", "Jugo de naranja",
                         "Galletas de avena", "Yogur natural", "Mantequilla", "Arroz grado 1", "Té verde",
                         "Aceite de oliva", "Harina sin polvos", "Azúcar granulada", "Fideos spaghetti"};
  // Product 1 costs 111000 cents with barcode 7800000000001; product 15 repeats the first name
  // under its own id and SKU. Odd numbers are "Despensa", even ones "Lácteos", so 14 products give
  // seven each.
  for (int i = 1; i <= count; ++i) {
    rows << SeedProduct{.id = QStringLiteral("p%1").arg(i),
                        .name = QString::fromUtf8(names[(i - 1) % 14]),
                        .priceCents = 99000 + i * 12000,
                        .sku = QStringLiteral("SKU%1").arg(i),
                        .barcode = QStringLiteral("78000000%1").arg(i, 5, 10, QLatin1Char('0')),
                        .pinned = i <= 8,
                        .categoryName = i % 2 ? QStringLiteral("Despensa") : QStringLiteral("Lácteos")};
  }
  seed(rows);
}

void PosPageFixture::addBySku(const QString& sku) {
  const auto before = pos().state().itemCount();
  page->codeField()->setFocus();
  QTest::keyClicks(page->codeField(), sku);
  QTest::keyClick(page->codeField(), Qt::Key_Return);
  // A timeout here leaves only this helper; the calling test runs on.
  ASSERT_TRUE(waitUntil([&] { return pos().state().itemCount() == before + 1; })) << sku.toStdString();
  flushEvents();
}

}  // namespace morvia::test
