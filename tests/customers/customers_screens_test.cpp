// Screenshots of the customers page, the form in its dialog and the quick creation sheet
// at the two window sizes, light and dark, written to $MORVIA_TEST_TMP/customers-screens
// for people to look at. The test checks only that every picture was written and is
// not blank.
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "customers_fixture.h"
#include "features/customers/presentation/pages/customers_page.h"
#include "features/customers/presentation/widgets/customer_card.h"
#include "features/customers/presentation/widgets/customer_create_sheet.h"
#include "screens/screen_capture.h"
#include "screens/test_windows.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

namespace morvia::test {
namespace {

// The same four customers stand behind all the pictures, and they cover different cases: a company
// with several details filled in, a person with an e-mail address, an inactive company and a
// customer with nothing added.
class CustomersScreensTest : public CustomersFixture {
 protected:
  void SetUp() override {
    CustomersFixture::SetUp();
    signIn();
    storeCities({{"13101", "Santiago"}, {"5101", "Valparaíso"}, {"8101", "Concepción"}});
    auto andes = customerItem("c-1", "76543210-3", "Comercial Los Andes SpA", "company");
    andes.set_giro("Ferretería y materiales de construcción");
    andes.set_commune("Ñuñoa");
    andes.set_phone("+56 9 8765 4321");
    andes.set_city_code("13101");
    andes.add_tags("mayorista");
    auto ana = customerItem("c-2", "12345678-5", "Ana María Pérez Soto");
    ana.set_phone("+56 9 1234 5678");
    ana.set_email("ana.perez@correo.cl");
    auto old = customerItem("c-3", "11111111-1", "Distribuidora El Roble Limitada", "company", /*active=*/false);
    old.set_giro("Distribución");
    replyList({andes, ana, old, customerItem("c-4", "1000005-K", "José Ignacio Fuentes")}, 4);
    folder =
        QDir(qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath())).filePath(QStringLiteral("customers-screens"));
    QDir().mkpath(folder);
  }
  void TearDown() override {
    // The hosted pages were built with the fixture's scope and router, so their windows go before
    // the fixture takes its own parts down.
    windows.clear();
    CustomersFixture::TearDown();
  }

  // ASSERT_TRUE leaves this function only, not the test that called it: a picture that cannot be
  // saved is reported and the next ones are still taken.
  void shoot(QWidget* window, const QString& name) {
    // Handling an event can post others, such as layouts and repaints, so one pass may not be
    // enough before the grab.
    for (int i = 0; i < 5; ++i) flushEvents();
    const QImage image = grabWithOverlays(window);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    // Samples every seventh pixel both ways, which for 1024 by 700 pixels is 147 x 100 = 14700
    // readings, and asks for at least nine different colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
      for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name.toStdString() << " looks blank";
  }

  TestWindows windows;
  QString folder;
};

TEST_F(CustomersScreensTest, ListFormAndSheetInBothThemesAndSizes) {
  // Two themes by two sizes make four rounds, and four pictures a round make sixteen files. The
  // suffix keeps them apart, as in list-1024x700-light.png.
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      const QString suffix = QStringLiteral("-%1x%2-%3").arg(size.width()).arg(size.height()).arg(mode);
      auto* page = new CustomersPage(scope, router);
      QWidget* window = windows.host(page, size.width(), size.height());
      ASSERT_TRUE(waitUntil([&] { return page->shown() == CustomersPage::Shown::loaded; }));
      shoot(window, QStringLiteral("list") + suffix);

      page->openFormFor(page->cards().at(0)->customer());
      ASSERT_TRUE(waitUntil([&] { return page->openForm() != nullptr; }));
      shoot(window, QStringLiteral("form-edit") + suffix);
      // Dismissed after its picture, so that index 0 finds the next overlay and no later picture
      // shows this dialog.
      ModalOverlay::openOverlays().at(0)->dismiss();
      flushEvents();

      page->openFormFor(std::nullopt);
      ASSERT_TRUE(waitUntil([&] { return page->openForm() != nullptr; }));
      // Submits the new form untouched, so the picture shows how it reports missing input.
      QTest::mouseClick(page->openForm()->submitButton(), Qt::LeftButton);
      shoot(window, QStringLiteral("form-new-errors") + suffix);
      ModalOverlay::openOverlays().at(0)->dismiss();
      flushEvents();

      // The future stays pending while the sheet is open; dismissing the sheet must complete it
      // without a value.
      auto sheet = scope.read(customerCreateSheetProvider)->open(window, QStringLiteral("12345678-5"));
      shoot(window, QStringLiteral("sheet") + suffix);
      ModalOverlay::openOverlays().at(0)->dismiss();
      EXPECT_FALSE(await(sheet).has_value());
      windows.clear();
    }
  }
}

}  // namespace
}  // namespace morvia::test
