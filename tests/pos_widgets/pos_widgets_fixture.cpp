/*
 * Gives each test a themed host window and a provider scope in which the sale notifier and the
 * fake clock are overridden, so widgets built from that scope run on the test's own sale and time.
 * The helpers change the cart or the theme and then flush events, so the window has caught up
 * before a test reads or grabs it. Teardown runs from the outside in: overlays, window, scope,
 * shared notifier, then the base.
 */
#include "pos_widgets_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/modal_overlay.h"
#include "screens/screen_capture.h"
#include "test_helpers.h"


namespace morvia::test {

void PosWidgetsTest::SetUp() {
  PosTest::SetUp();
  loadAppFonts();
  applyAppTheme(AppTheme::light());
  makeNotifier();
  // The deleter does nothing because notifier_ keeps ownership; a normal one would delete the
  // notifier twice.
  posShared = std::shared_ptr<PosNotifier>(notifier_.get(), [](PosNotifier*) {});
  scope.overrideValue<PosNotifier>(posNotifierProvider, posShared);
  scope.overrideValue<Clock>(clockProvider, clock_);
  window = std::make_unique<QWidget>();
  window->setObjectName(QStringLiteral("AppScaffold"));
  window->resize(1024, 700);
  window->show();
  out = QDir(qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/pos-widgets"));
  QDir().mkpath(out.absolutePath());
}

void PosWidgetsTest::TearDown() {
  // Widgets built on the scope must be gone before it is disposed.
  for (ModalOverlay* overlay : ModalOverlay::openOverlays()) overlay->dismiss();
  flushEvents();
  window.reset();
  flushEvents();
  scope.dispose();
  posShared.reset();
  applyAppTheme(AppTheme::light());
  PosTest::TearDown();
}

void PosWidgetsTest::addUnits(const char* id, int64_t price, int units) {
  for (int i = 0; i < units; ++i) db::test::get(pos().addProduct(product(id, price)));
  flushEvents();
}

void PosWidgetsTest::addWeighed(const char* id, int64_t pricePerKg, double kg) {
  ProductEntity p = product(id, pricePerKg);
  p.saleType = QStringLiteral("weight");
  p.priceUnit = QStringLiteral("kg");
  p.saleUnit = QStringLiteral("g");
  db::test::get(pos().addWeighableProduct(p, kg));
  flushEvents();
}

void PosWidgetsTest::dark(bool on) {
  applyAppTheme(on ? AppTheme::dark() : AppTheme::light());
  flushEvents();
}

QKeyEvent PosWidgetsTest::key(int key, Qt::KeyboardModifiers modifiers, const QString& text, bool autoRepeat) {
  return QKeyEvent(QEvent::KeyPress, key, modifiers, text, autoRepeat);
}

bool PosWidgetsTest::shot(const QString& name) {
  flushEvents();
  return grabWithOverlays(window.get()).save(out.filePath(name + QStringLiteral(".png")));
}

}  // namespace morvia::test
