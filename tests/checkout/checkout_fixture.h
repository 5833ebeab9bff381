#pragma once
// Checkout over real parts: the sale notifier over a real database file, the payment
// kinds read from its table, a signed-in session and the one checkout notifier, all in
// one scope; and a themed window that hosts the views.
#include "core/providers/scope.h"
#include "features/payments/domain/payment_kind_entity.h"
#include "features/pos/domain/checkout/checkout_entry.h"
#include "features/pos/domain/checkout/checkout_notifier.h"
#include "platform/future.h"
#include "pos/pos_fixture.h"
#include "test_preferences.h"

#include <QtWidgets/QWidget>

#include <memory>

namespace morvia {
class CheckoutDialog;
}

namespace morvia::test {

PaymentKindEntity kind(const QString& code, bool requiresChange, bool allowsPartial, bool requiresReference = false);
CustomerEntity customer(const QString& id);

class CheckoutViewTest : public PosTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Cash (change), card_debit, card_credit, transfer (reference), voucher (whole only),
  // cheque, as the table holds them; read into the payment kinds notifier.
  void seedKinds(const QList<db::PaymentKindsCompanion>& rows);
  static QList<db::PaymentKindsCompanion> defaultKinds();
  // Adds a product of that many cents to the cart.
  void addToCart(int64_t cents, const char* id = "p1");

  CheckoutNotifier& checkout() { return *scope.read(checkoutProvider); }
  // The embedded form, hosted in the window.
  CheckoutDialog* embedded(std::function<Future<ChargeAttempt>()> submit);
  // The modal form's view while one is open.
  static CheckoutDialog* openDialogView();
  void settle(int rounds = 4);

  Scope scope;
  std::shared_ptr<TestPreferences> prefs = std::make_shared<TestPreferences>();
  std::unique_ptr<QWidget> window;
  int resets = 0;
  QList<SubmitResult> afterSales;
};

}  // namespace morvia::test
