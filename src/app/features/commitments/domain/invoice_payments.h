#pragma once
// Where the mark-paid sheet records or clears the payment date of a supplier invoice:
// the purchases service, bound at start-up. Until it is, the default fails visibly.
#include "core/providers/failure.h"
#include "core/providers/scope.h"

#include <QtCore/QDate>
#include <QtCore/QFuture>

#include <optional>

namespace morvia {

class InvoicePayments {
 public:
  virtual ~InvoicePayments() = default;
  // Records `paidAt` as the invoice's payment date; none clears it.
  [[nodiscard]] virtual QFuture<void> markInvoicePaid(const QString& purchaseId, std::optional<QDate> paidAt) = 0;
  // Whether `failure` is a refusal whose own message the user should read.
  virtual bool isPaymentFailure(const Failure& failure) const = 0;
};

extern const Provider<InvoicePayments> invoicePaymentsProvider;

}  // namespace morvia
