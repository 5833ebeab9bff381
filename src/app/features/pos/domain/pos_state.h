#pragma once
// The state of the selling screen: the sale being built, its lines and what the
// promotions gave them, with the totals derived from them.
#include "domain/catalog_entities.h"
#include "features/pos/domain/cart_item_entity.h"
#include "features/pos/domain/sale_tax_breakdown.h"
#include "features/promotions/domain/promotion_entity.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

namespace morvia {

// What `PosState::copyWith` replaces; `lastSaleId` is always carried over, and
// `clearCustomer` removes the customer whatever `customer` says.
struct PosStateChanges {
  std::optional<std::optional<QString>> activeSaleId;
  std::optional<QList<CartItemEntity>> items;
  std::optional<QStringList> itemDriftIds;
  std::optional<bool> isSubmitting;
  std::optional<CustomerEntity> customer;
  bool clearCustomer = false;
  std::optional<PromotionOutcome> promotions;
  std::optional<double> taxRatePct;
};

struct PosState {
  std::optional<QString> activeSaleId;
  QList<CartItemEntity> items;
  QStringList itemDriftIds;  // the local row id of each line, same order as items
  bool isSubmitting = false;
  std::optional<QString> lastSaleId;
  std::optional<CustomerEntity> customer;
  PromotionOutcome promotions;
  double taxRatePct = 19;

  int64_t totalCents() const;
  // Units of unit lines; a weighed or hourly line counts as one.
  int64_t itemCount() const;
  bool isEmpty() const { return items.isEmpty(); }
  SaleTaxBreakdown taxBreakdown() const;
  int64_t netoCents() const { return taxBreakdown().netoCents; }
  int64_t ivaCents() const { return taxBreakdown().ivaCents; }
  int64_t exentoCents() const { return taxBreakdown().exentoCents; }

  PosState copyWith(const PosStateChanges& changes) const;

  friend bool operator==(const PosState&, const PosState&) = default;
};

}  // namespace morvia
