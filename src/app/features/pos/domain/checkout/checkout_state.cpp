/*
 * Derives from a checkout's state the amount applied, the payment records, the tax-document code
 * and the state after a change, and also picks the exact-cash kind and orders the kinds by key. No
 * sum is stored: appliedCents adds up the committed payments on each call, so it cannot drift from
 * the list. copyWith works on a copy and leaves its own object as it was.
 */
#include "features/pos/domain/checkout/checkout_state.h"

#include "features/pos/domain/pos_shortcuts.h"

#include <algorithm>

namespace morvia {

PaymentEntity CommittedPayment::toEntity() const {
  // Filled by position: swapping the applied and change amounts would still compile.
  return PaymentEntity{kindCode, appliedCents, changeCents, reference};
}

int64_t CheckoutState::appliedCents() const {
  int64_t sum = 0;
  for (const auto& p : committed) sum += p.appliedCents;
  return sum;
}

QList<PaymentEntity> CheckoutState::payments() const {
  QList<PaymentEntity> result;
  result.reserve(committed.size());
  for (const auto& p : committed) result.append(p.toEntity());
  return result;
}

std::optional<int> CheckoutState::dteCode() const {
  switch (docType) {
    case SaleDocType::boletaAfecta: return 39;
    case SaleDocType::boletaManual: return std::nullopt;
    case SaleDocType::factura: return facturaTipoCode(tipoFactura);
  }
  return std::nullopt;
}

CheckoutState CheckoutState::copyWith(const CheckoutStateChanges& changes) const {
  CheckoutState next = *this;
  if (changes.committed) next.committed = *changes.committed;
  if (changes.selectedKind) next.selectedKind = changes.selectedKind;
  // Runs after the assignment above, which is what lets the flag win when both are given.
  if (changes.clearSelectedKind) next.selectedKind.reset();
  if (changes.docType) next.docType = *changes.docType;
  if (changes.customer) next.customer = changes.customer;
  if (changes.clearCustomer) next.customer.reset();
  if (changes.tipoFactura) next.tipoFactura = *changes.tipoFactura;
  if (changes.obtainingFolios) next.obtainingFolios = *changes.obtainingFolios;
  return next;
}

// Two passes, so a cash-equivalent kind early in the list does not beat a later one that gives
// change.
std::optional<PaymentKindEntity> exactCashKind(const QList<PaymentKindEntity>& kinds) {
  for (const auto& k : kinds)
    if (k.requiresChange) return k;
  for (const auto& k : kinds)
    if (k.isCashEquivalent) return k;
  return std::nullopt;
}

QList<PaymentKindEntity> kindsInKeyOrder(const QList<PaymentKindEntity>& kinds) {
  const auto exact = exactCashKind(kinds);
  const auto& table = paymentKeyTable();
  // The exact-cash kind gets 0 even if the table lists it too. With three table entries, those
  // rank 1 to 3 and kinds not in the table share 4.
  auto rank = [&](const PaymentKindEntity& kind) {
    if (exact && kind.code == exact->code) return 0;
    for (int i = 0; i < table.size(); ++i)
      if (table[i].first == kind.code) return i + 1;
    return static_cast<int>(table.size()) + 1;
  };
  QList<PaymentKindEntity> sorted = kinds;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const PaymentKindEntity& a, const PaymentKindEntity& b) { return rank(a) < rank(b); });
  return sorted;
}

}  // namespace morvia
