/*
 * Provides the InvoicePayments used when this terminal cannot pay invoices: each payment attempt
 * fails with a fixed Spanish message.
 */
#include "features/commitments/domain/invoice_payments.h"

#include "core/providers/stand_in.h"
#include "platform/ready_future.h"

namespace morvia {

namespace {

class UnavailableInvoicePayments final : public InvoicePayments, public StandIn {
 public:
  // The failure arrives through the returned future instead of being thrown at the call, so
  // callers handle it where they await the result.
  QFuture<void> markInvoicePaid(const QString&, std::optional<QDate>) override {
    return failedFuture<void>(std::make_exception_ptr(
        FeatureUnavailable(QStringLiteral("El pago de facturas aún no está disponible en este terminal."))));
  }
  // Recognises the same type that markInvoicePaid fails with; change the two together.
  bool isPaymentFailure(const Failure& failure) const override { return failure.is<FeatureUnavailable>(); }
  const char* owner() const override { return "purchases"; }
};

}  // namespace

const Provider<InvoicePayments> invoicePaymentsProvider{
    [](Scope&) -> std::shared_ptr<InvoicePayments> { return std::make_shared<UnavailableInvoicePayments>(); },
    "invoicePaymentsProvider"};

}  // namespace morvia
