/*
 * Works out the selling screen's totals from its lines on each call, with nothing cached, and
 * makes changed copies of the state. The sums and the tax split read the same line subtotals, so
 * they cannot drift apart.
 */
#include "features/pos/domain/pos_state.h"

namespace morvia {

int64_t PosState::totalCents() const {
  int64_t total = 0;
  for (const auto& item : items) total += item.subtotalCents();
  return total;
}

int64_t PosState::itemCount() const {
  int64_t count = 0;
  for (const auto& item : items) count += item.quantity;
  return count;
}

SaleTaxBreakdown PosState::taxBreakdown() const {
  return SaleTaxBreakdown::of(
      items, [](const CartItemEntity& i) { return i.isTaxExempt(); }, taxRatePct,
      [](const CartItemEntity& i) { return i.subtotalCents(); });
}

PosState PosState::copyWith(const PosStateChanges& changes) const {
  PosState next = *this;
  // The outer optional says whether to replace the id, the inner one is the new value: an outer
  // value holding an empty inner one clears the active sale.
  if (changes.activeSaleId) next.activeSaleId = *changes.activeSaleId;
  if (changes.items) next.items = *changes.items;
  if (changes.itemDriftIds) next.itemDriftIds = *changes.itemDriftIds;
  if (changes.isSubmitting) next.isSubmitting = *changes.isSubmitting;
  if (changes.customer) next.customer = changes.customer;
  if (changes.clearCustomer) next.customer.reset();
  if (changes.promotions) next.promotions = *changes.promotions;
  if (changes.taxRatePct) next.taxRatePct = *changes.taxRatePct;
  return next;
}

}  // namespace morvia
