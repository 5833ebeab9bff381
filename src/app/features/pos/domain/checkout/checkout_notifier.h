#pragma once
// The one place where a payment of the point of sale is accepted. Every operation is
// synchronous and publishes a new CheckoutState; an operation that answers a message
// refused the request (the text is shown to the cashier) and left the state unchanged.
// The notifier never reads the cart: operations that need the sale total receive it.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/pos/domain/checkout/checkout_state.h"

#include <optional>

namespace morvia {

class CheckoutNotifier : public Notifier<CheckoutState> {
 public:
  CheckoutNotifier() : Notifier<CheckoutState>(build()) {}

  // The initial state: no payments, no kind, boleta afecta, no customer, afecta.
  static CheckoutState build() { return CheckoutState{}; }

  void reset();
  // A checkout that starts afresh for a sale: no payments, no kind, boleta afecta, and
  // the sale's own customer; nothing of a checkout left earlier without charging.
  void startFor(const std::optional<CustomerEntity>& saleCustomer);
  // Drops the payments and the selected kind; the document and customer stay.
  void cancelPayments();
  void selectKind(const PaymentKindEntity& kind);
  void clearKind();
  void setDocType(SaleDocType docType);
  void setTipoFactura(FacturaTipo tipoFactura);
  void setCustomer(const std::optional<CustomerEntity>& customer);
  // Raised by charging while it waits for folios, lowered when the request ends.
  void setObtainingFolios(bool obtaining);

  // A payment of the selected kind.
  std::optional<QString> addLine(int64_t amountCents, int64_t totalCents);
  std::optional<QString> addLineWithReference(int64_t amountCents, const QString& reference, int64_t totalCents);
  // Pays the whole remaining amount with one kind; the selection is restored on refusal.
  std::optional<QString> commitExact(const PaymentKindEntity& kind, int64_t totalCents);
  // The same with the exact-cash kind of `kinds`.
  std::optional<QString> commitExactCash(const QList<PaymentKindEntity>& kinds, int64_t totalCents);
  // Removes the payment at `index` (from 0); the selected kind stays.
  void removeCommitted(int index);
  // The sale total changed: clears the kind, and drops the payments when they cover more
  // than the new total (then answers true).
  bool onCartChanged(int64_t newTotalCents);

 private:
  // Accepts a payment of `kind`: on success appends it and clears the selected kind.
  std::optional<QString> accept(const PaymentKindEntity& kind, int64_t amountCents, int64_t totalCents);
  void publish(const CheckoutStateChanges& changes) { setState(state().copyWith(changes)); }
};

// One for the process: a checkout in progress survives closing and reopening its views.
extern const Provider<CheckoutNotifier> checkoutProvider;

}  // namespace morvia
