/*
 * Builds and tears down the scene the checkout tests act on. SetUp puts the overrides into the
 * scope first (preferences, clock, sale notifier, payment kinds) and shows the window last, so a
 * view made later finds them all in place. embedded() builds a view from that scope as a child of
 * the window, and records finished sales and reset requests in the fixture. TearDown goes the
 * other way: overlays, window, pending events, then the scope.
 */
#include "checkout_fixture.h"

#include "core/providers/core_providers.h"
#include "core/session/session_provider.h"
#include "database/daos/reference_daos.h"
#include "platform/ready_future.h"
#include "core/theme/app_theme.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/modal_overlay.h"
#include "features/payments/presentation/providers/payment_kinds_provider.h"
#include "features/pos/presentation/checkout/checkout_dialog.h"
#include "test_preferences.h"

#include <QtWidgets/QApplication>

namespace morvia::test {

// The label repeats the code, so messages that quote a label can be matched by code. Cash
// equivalence follows requiresChange; a test that needs them to differ sets the field afterwards.
PaymentKindEntity kind(const QString& code, bool requiresChange, bool allowsPartial, bool requiresReference) {
  PaymentKindEntity k;
  k.code = code;
  k.label = code;
  k.requiresChange = requiresChange;
  k.allowsPartial = allowsPartial;
  k.requiresReference = requiresReference;
  k.isCashEquivalent = requiresChange;
  return k;
}

CustomerEntity customer(const QString& id) {
  CustomerEntity c;
  c.id = id;
  c.orgId = QStringLiteral("o1");
  c.rut = QStringLiteral("11.111.111-1");
  c.name = QStringLiteral("Cliente ") + id;
  return c;
}

void CheckoutViewTest::SetUp() {
  PosTest::SetUp();
  loadAppFonts();
  applyAppTheme(AppTheme::light());
  ButtonKeys::install();
  // The lambda below holds its own shared pointer, so the raw pointer it hands out stays valid as
  // long as the lambda exists.
  auto preferences = prefs;
  scope.overrideValue(sessionLocalDatasourceProvider,
                      std::make_shared<SessionLocalDatasource>([preferences] { return preferences.get(); }));
  scope.overrideValue<Clock>(clockProvider, clock_);
  AuthSession session;
  session.orgId = QStringLiteral("o1");
  session.sessionToken = QStringLiteral("tok");
  session.userId = QStringLiteral("u1");
  session.name = QStringLiteral("Cajera");
  scope.read(sessionProvider)->save(session);
  makeNotifier();
  // The empty deleter lends the notifier to the scope: notifier_ remains the sole owner, and a
  // pointer read from the scope must not outlive it.
  scope.overrideValue(posNotifierProvider, std::shared_ptr<PosNotifier>(notifier_.get(), [](PosNotifier*) {}));
  seedKinds(defaultKinds());
  window = std::make_unique<QWidget>();
  window->resize(1200, 800);
  window->show();
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
}

void CheckoutViewTest::TearDown() {
  for (ModalOverlay* overlay : ModalOverlay::openOverlays()) delete overlay;
  window.reset();
  flushEvents();
  scope.dispose();
  PosTest::TearDown();
}

QList<db::PaymentKindsCompanion> CheckoutViewTest::defaultKinds() {
  using db::PaymentKindsCompanion;
  return {PaymentKindsCompanion{.code = "transfer", .label = "Transferencia", .requiresReference = true},
          PaymentKindsCompanion{.code = "cash", .label = "Efectivo", .requiresChange = true, .isCashEquivalent = true},
          PaymentKindsCompanion{.code = "card_debit", .label = "Débito"},
          PaymentKindsCompanion{.code = "card_credit", .label = "Crédito"},
          PaymentKindsCompanion{.code = "voucher", .label = "Vale", .allowsPartial = false},
          PaymentKindsCompanion{.code = "check", .label = "Cheque"}};
}

void CheckoutViewTest::seedKinds(const QList<db::PaymentKindsCompanion>& rows) {
  db::test::get(db().paymentKindsDao().replaceAll(rows));
  auto kinds = std::make_shared<PaymentKindsNotifier>(database_);
  scope.overrideValue(paymentKindsProvider, kinds);
  // The kinds load asynchronously. ASSERT_TRUE returns from this function only, which is why it
  // has to return void.
  ASSERT_TRUE(waitUntil([&] { return !kinds->state().isLoading(); }));
}

void CheckoutViewTest::addToCart(int64_t cents, const char* id) {
  db::test::get(pos().addProduct(product(id, cents)));
}

CheckoutDialog* CheckoutViewTest::embedded(std::function<Future<ChargeAttempt>()> submit) {
  CheckoutDialog::Options options;
  options.submit = std::move(submit);
  options.embedded = true;
  // Stands in for the host: keeps the result for the test to read and clears the checkout for the
  // next sale.
  options.afterSale = [this](const SubmitResult& result) {
    afterSales.append(result);
    checkout().reset();
    return readyFuture();
  };
  options.reset = [this] { ++resets; };
  // The window owns the view as its parent, though a test may delete it sooner.
  auto* view = new CheckoutDialog(CheckoutDialogDeps::from(scope), std::move(options), window.get());
  view->resize(480, 760);
  view->show();
  settle();
  return view;
}

CheckoutDialog* CheckoutViewTest::openDialogView() {
  // Overlays holding other content fail the cast and are passed over.
  for (ModalOverlay* overlay : ModalOverlay::openOverlays())
    if (auto* view = qobject_cast<CheckoutDialog*>(overlay->content())) return view;
  return nullptr;
}

void CheckoutViewTest::settle(int rounds) {
  for (int i = 0; i < rounds; ++i) flushEvents();
}

}  // namespace morvia::test
