#pragma once
// How the sale in the cart is paid and documented: the payments accepted so far, the
// kind whose payment is being entered, the document type and the customer. Amounts are
// cents of a peso.
#include "domain/catalog_entities.h"
#include "features/payments/domain/payment_kind_entity.h"
#include "features/pos/domain/sale_doc_type.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

// One accepted payment.
struct CommittedPayment {
  QString kindCode;   // the kind's code when the payment was accepted
  QString kindLabel;  // shown on the payment's tile
  int64_t appliedCents = 0;  // what counts towards the sale total
  int64_t changeCents = 0;   // handed back; above 0 only for kinds that give change
  std::optional<QString> reference;  // trimmed, only when a non-blank one was entered

  // The payment record that completing a sale stores and uploads.
  PaymentEntity toEntity() const;

  friend bool operator==(const CommittedPayment&, const CommittedPayment&) = default;
};

// What `CheckoutState::copyWith` replaces. The two clear flags win over a value given
// for the same field.
struct CheckoutStateChanges {
  std::optional<QList<CommittedPayment>> committed;
  std::optional<PaymentKindEntity> selectedKind;
  bool clearSelectedKind = false;
  std::optional<SaleDocType> docType;
  std::optional<CustomerEntity> customer;
  bool clearCustomer = false;
  std::optional<FacturaTipo> tipoFactura;
  std::optional<bool> obtainingFolios;
};

struct CheckoutState {
  QList<CommittedPayment> committed;
  std::optional<PaymentKindEntity> selectedKind;
  SaleDocType docType = SaleDocType::boletaAfecta;
  std::optional<CustomerEntity> customer;
  FacturaTipo tipoFactura = FacturaTipo::afecta;
  bool obtainingFolios = false;  // charging waits for tax-document folios

  int64_t appliedCents() const;
  bool isComplete(int64_t totalCents) const { return appliedCents() == totalCents; }
  // One payment record per committed payment, in order.
  QList<PaymentEntity> payments() const;
  // 39 for a boleta, none for a manual boleta, 33 or 34 for a factura.
  std::optional<int> dteCode() const;

  CheckoutState copyWith(const CheckoutStateChanges& changes) const;

  friend bool operator==(const CheckoutState&, const CheckoutState&) = default;
};

// The kind that pays exact cash (F2): the first that gives change, else the first
// cash-equivalent kind, else none.
std::optional<PaymentKindEntity> exactCashKind(const QList<PaymentKindEntity>& kinds);

// The kinds in the order of their keys: the exact-cash kind, then "card_debit",
// "card_credit" and "transfer", then the rest; equal ranks keep their input order.
QList<PaymentKindEntity> kindsInKeyOrder(const QList<PaymentKindEntity>& kinds);

}  // namespace morvia
