// The checkout gallery: the checkout dialog over a window with a cart, in the light and
// the dark theme, at 1280x800, 1024x700 and 1440x900, plus the embedded form and the
// sale completed sheet, written as PNG files for people to look at:
//
//   build/bin/morvia_checkout_gallery            (writes ./checkout-gallery/*.png)
//   MORVIA_CHECKOUT_GALLERY=/tmp/shots build/bin/morvia_checkout_gallery
#include "checkout_fixture.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "features/pos/presentation/checkout/checkout_dialog.h"
#include "features/pos/presentation/checkout/checkout_totals.h"
#include "screens/screen_capture.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace morvia {
namespace {

class CheckoutGallery : public test::CheckoutViewTest {
 protected:
  static QString folder() {
    const QString dir = qEnvironmentVariableIsEmpty("MORVIA_CHECKOUT_GALLERY")
                            ? QDir::current().filePath(QStringLiteral("checkout-gallery"))
                            : qEnvironmentVariable("MORVIA_CHECKOUT_GALLERY");
    QDir().mkpath(dir);
    return dir;
  }
  // The window with every open overlay drawn over it.
  void shoot(const QString& name) {
    settle(8);
    const QImage image = test::grabWithOverlays(window.get());
    const QString path = QDir(folder()).filePath(name + QStringLiteral(".png"));
    ASSERT_TRUE(image.save(path)) << path.toStdString();
  }
  void theme(bool dark) {
    const AppTheme t = dark ? AppTheme::dark() : AppTheme::light();
    applyAppTheme(t);
    window->setAutoFillBackground(true);
  }
  void fillCart() {
    addToCart(1234550, "p1");
    addToCart(349000, "p2");
    addToCart(89000, "p3");
  }
  static void closeAll() {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays()) delete overlay;
    test::flushEvents();
  }
};

TEST_F(CheckoutGallery, Dialog) {
  fillCart();
  for (bool dark : {false, true}) {
    for (QSize size : {QSize(1280, 800), QSize(1024, 700), QSize(1440, 900)}) {
      theme(dark);
      window->resize(size);
      settle();
      const QString suffix = QStringLiteral("-%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());

      checkout().reset();
      auto closed = showCheckoutDialog(window.get(), CheckoutDialogDeps::from(scope), CheckoutEntry{}, [] { return readyFuture(ChargeAttempt{}); });
      shoot(QStringLiteral("dialog-default") + suffix);
      CheckoutDialog* view = openDialogView();
      ASSERT_TRUE(view);

      // A card payment of part of the total, then cash with 20.000 received.
      view->selectByCode(QStringLiteral("card_debit"));
      settle();
      for (auto* b : view->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Monto parcial") && b->isVisible()) QTest::mouseClick(b, Qt::LeftButton);
      settle();
      QTest::keyClicks(view->amountEdit(), QStringLiteral("5000"));
      view->primaryAction();
      settle();
      view->selectCash();
      settle();
      view->amountEdit()->setText(QStringLiteral("20.000"));
      shoot(QStringLiteral("dialog-cash-change") + suffix);

      checkout().setDocType(SaleDocType::factura);
      view->selectByCode(QStringLiteral("transfer"));
      view->primaryAction();  // blank reference: the refusal shows above the button
      shoot(QStringLiteral("dialog-factura-transfer") + suffix);
      checkout().setObtainingFolios(true);
      shoot(QStringLiteral("dialog-folios") + suffix);
      checkout().setObtainingFolios(false);
      closeAll();
    }
  }
}

TEST_F(CheckoutGallery, EmbeddedSummaryAndSheet) {
  fillCart();
  for (bool dark : {false, true}) {
    theme(dark);
    window->resize(1280, 800);
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    checkout().reset();
    CheckoutDialog* view = embedded([] { return readyFuture(ChargeAttempt{}); });
    view->setGeometry(800, 0, 480, 800);
    auto* summary = new CheckoutSummary(scope, [] {}, [] {}, window.get());
    summary->setGeometry(20, 420, 360, 260);
    summary->show();
    view->selectCash();
    shoot(QStringLiteral("embedded-and-summary") + suffix);
    delete view;
    delete summary;

    SubmitResult r;
    r.ok = true;
    r.changeCents = 765450;
    r.printOutcome = PrintOutcome::failed;
    r.dteExpected = true;
    // What it answers is not what this test reads.
    (void)showSaleCompletedSheet(window.get(), r, true);
    shoot(QStringLiteral("sale-completed") + suffix);
    closeAll();
  }
}

}  // namespace
}  // namespace morvia
