#pragma once
// One line of the sale being built at the counter, with the amounts derived from it.
// All amounts are integer cents; unit prices are gross (IVA included).
#include "domain/catalog_entities.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

// A line's amounts are whole pesos, stated as its tax document states them, so that the
// screen, the payments, the ticket, the signed document, the upload and the drawer all
// read one figure: the unit price cut to whole pesos times the quantity, less both
// discounts cut to whole pesos. The sale's total is the sum of its lines.
//
// The gross of a weighed or hourly line: the unit price cut to whole pesos, times the
// quantity, cut again to whole pesos. 129 999 cents/kg x 0.755 kg -> 98 000 cents;
// a unit price below 100 cents gives 0. A quantity that is not a number above 0 gives 0;
// a gross beyond a line's limit (kMaxLineGrossCents) is held at it.
int64_t weightedGrossCents(int64_t unitPriceCents, double quantity);

// What `CartItemEntity::copyWith` replaces; absent fields are carried over.
struct CartItemChanges {
  std::optional<int64_t> quantity;
  std::optional<double> weightQty;
  std::optional<int64_t> promoDiscountCents;
};

// Exactly one of `product` and `service` is present. A weighed product line and an
// hourly service line carry `weightQty` (in the product's price unit, or hours) and a
// quantity of 1.
struct CartItemEntity {
  std::optional<ProductEntity> product;
  std::optional<ServiceEntity> service;
  int64_t quantity = 1;
  std::optional<double> weightQty;
  int64_t manualDiscountCents = 0;
  std::optional<QString> manualDiscountReason;
  int64_t promoDiscountCents = 0;

  int64_t unitPriceCents() const;
  // The id lines are merged by: the product's, or the service's.
  QString itemId() const;
  // Exempt only for a product flagged so; services are taxable.
  bool isTaxExempt() const;
  // The unit price in whole pesos times the quantity (whole pesos, in cents); held
  // within a line's limit (kMaxLineGrossCents), which the cart refuses to pass.
  int64_t grossCents() const;
  // Both discounts together, cut to whole pesos (in cents).
  int64_t discountCents() const;
  // The line's amount: gross less the discounts, never below 0; whole pesos, in cents.
  int64_t subtotalCents() const;
  // The line with both discounts in whole pesos, as its document states them: they add
  // up to `discountCents()`, the manual one cut to whole pesos and the promotions' taking
  // the rest. What the sale stores and uploads, so a line written with cents in its
  // discounts (by an earlier version) still adds up to the sale's total.
  CartItemEntity inWholePesos() const;
  // "×3" for units; "500 g", "1.25 kg" or "1.5 hora" for weighed and hourly lines.
  QString quantityLabel() const;
  CartItemEntity copyWith(const CartItemChanges& changes) const;

  friend bool operator==(const CartItemEntity&, const CartItemEntity&) = default;
};

}  // namespace morvia
