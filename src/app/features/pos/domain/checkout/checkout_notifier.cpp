/*
 * Holds the state of one checkout and decides whether a payment fits the sale. Every payment,
 * typed or exact, ends in accept, which measures it against what is still owed, appends it and
 * clears the selected kind. Changes go out through publish as a copy of the current state; reset
 * and startFor begin from a fresh one instead. The total arrives with each call, so onCartChanged
 * must be told of a new one, or payments measured against the old total would stay.
 */
#include "features/pos/domain/checkout/checkout_notifier.h"

namespace morvia {

namespace {
// Whole-peso entry settles a total that carries cents: a payment within this many cents
// of the remaining amount covers it, and smaller change is not handed back.
constexpr int64_t kCheckoutToleranceCents = 99;
}  // namespace

void CheckoutNotifier::reset() { setState(build()); }

void CheckoutNotifier::startFor(const std::optional<CustomerEntity>& saleCustomer) {
  CheckoutState fresh = build();
  fresh.customer = saleCustomer;
  setState(fresh);
}

void CheckoutNotifier::cancelPayments() {
  // The empty list is a value and replaces the payments; leaving the field absent would keep them.
  publish({.committed = QList<CommittedPayment>{}, .clearSelectedKind = true});
}

void CheckoutNotifier::selectKind(const PaymentKindEntity& kind) { publish({.selectedKind = kind}); }

void CheckoutNotifier::clearKind() { publish({.clearSelectedKind = true}); }

void CheckoutNotifier::setDocType(SaleDocType docType) { publish({.docType = docType}); }

void CheckoutNotifier::setTipoFactura(FacturaTipo tipoFactura) { publish({.tipoFactura = tipoFactura}); }

// An absent customer in the changes means "keep", so removing one needs the clear flag.
void CheckoutNotifier::setCustomer(const std::optional<CustomerEntity>& customer) {
  if (customer) {
    publish({.customer = *customer});
  } else {
    publish({.clearCustomer = true});
  }
}

void CheckoutNotifier::setObtainingFolios(bool obtaining) { publish({.obtainingFolios = obtaining}); }

std::optional<QString> CheckoutNotifier::addLine(int64_t amountCents, int64_t totalCents) {
  if (!state().selectedKind) return QStringLiteral("Selecciona un medio de pago.");
  return accept(*state().selectedKind, amountCents, totalCents);
}

std::optional<QString> CheckoutNotifier::accept(const PaymentKindEntity& kind, int64_t amountCents, int64_t totalCents) {
  const CheckoutState& s = state();
  if (amountCents < 1) return QStringLiteral("Ingresa un monto mayor a cero.");
  const int64_t remaining = totalCents - s.appliedCents();
  const bool covers = amountCents >= remaining - kCheckoutToleranceCents;

  // A covering payment is booked at exactly the remaining amount, because isComplete asks for
  // strict equality. With 100 050 cents left, 100 000 is 50 short, within the tolerance, and books
  // 100 050.
  const int64_t applied = covers ? remaining : amountCents;
  int64_t change = 0;
  if (!kind.requiresChange) {
    // The tolerance works upwards too: with 100 050 cents left, a kind without change takes up to
    // 100 149 and still books 100 050.
    if (amountCents > remaining + kCheckoutToleranceCents) return QStringLiteral("El monto no puede superar el restante.");
  } else if (covers && amountCents - remaining > kCheckoutToleranceCents) {
    // With 100 050 cents left, 200 000 gives 99 950 change, while 100 100 gives none, as its
    // excess of 50 is within the tolerance.
    change = amountCents - remaining;
  }
  // Compares the booked amount, not the typed one, so an entry within the tolerance of the total
  // still counts as paying it whole.
  if (!kind.allowsPartial && (applied != totalCents || !s.committed.isEmpty()))
    return kind.label + QStringLiteral(" no admite pago dividido: debe cubrir el total.");

  QList<CommittedPayment> committed = s.committed;
  committed.append(CommittedPayment{kind.code, kind.label, applied, change, std::nullopt});
  publish({.committed = committed, .clearSelectedKind = true});
  return std::nullopt;
}

std::optional<QString> CheckoutNotifier::addLineWithReference(int64_t amountCents, const QString& reference,
                                                              int64_t totalCents) {
  const QString trimmed = reference.trimmed();
  // Checked before addLine, which on success would already have appended the payment and cleared
  // the kind.
  if (const auto& kind = state().selectedKind; kind && kind->requiresReference && trimmed.isEmpty())
    return QStringLiteral("Ingresa la referencia para ") + kind->label + QStringLiteral(".");
  const auto before = state().committed.size();
  if (auto refusal = addLine(amountCents, totalCents)) return refusal;
  if (trimmed.isEmpty() || state().committed.size() <= before) return std::nullopt;
  // Read again after addLine, since accept has published a new list; the payment just accepted is
  // its last entry.
  QList<CommittedPayment> committed = state().committed;
  committed.last().reference = trimmed;
  publish({.committed = committed});
  return std::nullopt;
}

std::optional<QString> CheckoutNotifier::commitExact(const PaymentKindEntity& kind, int64_t totalCents) {
  // Nothing is left to pay, so no payment is added and no message given. Without this check accept
  // would get an amount of 0 and refuse it.
  if (state().isComplete(totalCents)) return std::nullopt;
  // Accepted with `kind` as if it had been selected; a refusal publishes nothing, so the
  // selection the cashier had stays as it was.
  return accept(kind, totalCents - state().appliedCents(), totalCents);
}

std::optional<QString> CheckoutNotifier::commitExactCash(const QList<PaymentKindEntity>& kinds, int64_t totalCents) {
  // Comes before the search for a kind, so a sale already paid is not refused for want of a cash
  // kind.
  if (state().isComplete(totalCents)) return std::nullopt;
  const auto kind = exactCashKind(kinds);
  if (!kind) return QStringLiteral("No hay un medio de pago en efectivo configurado.");
  return commitExact(*kind, totalCents);
}

void CheckoutNotifier::removeCommitted(int index) {
  if (index < 0 || index >= state().committed.size()) return;
  QList<CommittedPayment> committed = state().committed;
  committed.removeAt(index);
  publish({.committed = committed});
}

bool CheckoutNotifier::onCartChanged(int64_t newTotalCents) {
  // Payments equal to or below the new total stay. With 150 000 cents applied, a total of 120 000
  // drops them all, while 180 000 keeps them and leaves 30 000 to pay.
  const bool dropped = state().appliedCents() > newTotalCents;
  CheckoutStateChanges changes{.clearSelectedKind = true};
  if (dropped) changes.committed = QList<CommittedPayment>{};
  publish(changes);
  return dropped;
}

const Provider<CheckoutNotifier> checkoutProvider{[](Scope&) { return std::make_shared<CheckoutNotifier>(); },
                                                  "checkoutProvider"};

}  // namespace morvia
