#pragma once
// The checkout view: the total, the document type, the customer, the payments accepted
// so far and the payment kinds, the amount received with its bill shortcuts and change,
// and the charge button that accepts the payment being entered and, once the sale is
// covered, hands it to charging. The payment rules are CheckoutNotifier's.
//
// Two forms: the modal dialog of showCheckoutDialog, which binds Esc and F2 to F8 itself
// and closes with the result of the sale; and the embedded form beside the cart, which
// stays from sale to sale and whose operations the selling screen's keys call.
#include "core/providers/scope.h"
#include "features/pos/domain/checkout/checkout_entry.h"
#include "features/pos/domain/pos_state.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace morvia {

class CheckoutNotifier;
class CheckoutTotalPlate;
class CustomerSaleField;
class PaymentKindsNotifier;
class PosNotifier;
class SessionNotifier;
struct CheckoutState;
struct PaymentKindEntity;

// What a checkout view uses, taken from the scope once by whoever opens checkouts.
struct CheckoutDialogDeps {
  std::shared_ptr<CheckoutNotifier> checkout;
  std::shared_ptr<PosNotifier> sale;
  std::shared_ptr<PaymentKindsNotifier> kinds;
  std::shared_ptr<SessionNotifier> session;
  // The customer line for an organisation.
  std::function<CustomerSaleField*(const QString& orgId, QWidget* parent)> customerField;

  static CheckoutDialogDeps from(Scope& scope);
};

class CheckoutDialog : public QWidget {
  Q_OBJECT
 public:
  // Runs the checks and the completion of the sale (the selling screen's charging).
  using SubmitCallback = std::function<Future<ChargeAttempt>()>;
  // Embedded form: what follows a completed sale; awaited before the view clears itself.
  using AfterSaleCallback = std::function<Future<void>(const SubmitResult&)>;

  struct Options {
    SubmitCallback submit;
    CheckoutEntry entry{};  // applied after the first frame by the modal form only
    bool embedded = false;
    AfterSaleCallback afterSale{};  // embedded form only
    std::function<void()> reset{};  // embedded form only: clears the selling screen's code field
  };

  CheckoutDialog(const CheckoutDialogDeps& deps, Options options, QWidget* parent = nullptr);
  ~CheckoutDialog() override;

  // Waits for the payment kinds, then: cash -> selectCash; a code -> selectByCode;
  // otherKinds -> openOtherKinds; customer -> openCustomer; else focus the charge button.
  Future<void> applyEntry(const CheckoutEntry& entry);
  void selectCash();
  // Without such a kind: "Ese medio de pago no está habilitado." or, with a key label,
  // "El medio de pago de F3 no está habilitado."
  void selectByCode(const QString& code, const std::optional<QString>& keyLabel = std::nullopt);
  void openOtherKinds();
  void openCustomer();
  // boleta afecta -> boleta manual -> factura -> boleta afecta.
  void cycleDoc();
  // Drops the payments and clears the view; then the reset callback.
  void release();
  // The charge button (and Enter in the amount or reference field).
  void primaryAction();
  // The amount or reference field has the keyboard, or the customer field is being edited.
  bool isEditing() const;

  bool isEmbedded() const { return options_.embedded; }
  // A sale is frozen for charging, a submission is running, or folios are awaited.
  bool isBusy() const;
  // Busy, or the embedded form with an empty cart.
  bool isLocked() const;
  QString errorText() const { return error_.value_or(QString()); }
  // The sale shown: the frozen copy while charging, else the live one.
  PosState shownSale() const;

  // Parts, for the selling screen's focus handling and for tests.
  QPushButton* chargeButton() const { return charge_; }
  QPushButton* headerButton() const { return header_; }
  QLineEdit* amountEdit() const;
  QLineEdit* referenceEdit() const { return reference_; }
  CustomerSaleField* customerField() const { return customerField_; }

 Q_SIGNALS:
  // Modal form: the sale was completed; the frame closes with this result.
  void charged(const morvia::SubmitResult& result);
  // Modal form: Esc or "Cancelar (Esc)" while not busy.
  void cancelRequested();
  void busyChanged(bool busy);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Parts;
  friend struct Parts;

  QList<PaymentKindEntity> loadedKinds() const;
  void selectKind(const PaymentKindEntity& kind);
  void clearKind();
  void partialMode();
  void coverRest();
  void pickBill(int64_t pesos);
  void removeCommitted(int index);
  void changeCustomer(const std::optional<CustomerEntity>& customer);
  void charge();
  void finishCharge(const ChargeAttempt& attempt);
  void onSaleChanged();
  void onCheckoutChanged();
  void clearInputs();
  void setError(std::optional<QString> error);
  void focusLater(QWidget* target);
  int64_t enteredCents() const;
  void bindKeys();
  void render();

  Options options_;
  std::shared_ptr<CheckoutNotifier> checkout_;
  std::shared_ptr<PosNotifier> sale_;
  std::shared_ptr<PaymentKindsNotifier> kinds_;
  std::shared_ptr<SessionNotifier> session_;

  bool partial_ = false;
  std::optional<QString> error_;
  std::optional<PosState> frozen_;
  int64_t lastTotal_ = 0;
  bool hadSelectedKind_ = false;
  bool entryApplied_ = false;
  bool lastBusy_ = false;

  QPushButton* header_ = nullptr;
  CheckoutTotalPlate* plate_ = nullptr;
  CustomerSaleField* customerField_ = nullptr;
  QLineEdit* reference_ = nullptr;
  QPushButton* charge_ = nullptr;
  std::unique_ptr<Parts> parts_;
};

// Opens the modal form over `context`'s window (at most 540 wide with a margin of 20,
// full window when it is 700 wide or less) and answers the result of the sale, or none
// when it was closed without charging. It cannot be closed while charging.
Future<std::optional<SubmitResult>> showCheckoutDialog(QWidget* context, const CheckoutDialogDeps& deps,
                                                        const CheckoutEntry& entry,
                                                        CheckoutDialog::SubmitCallback submit);

}  // namespace morvia
