#pragma once
// The payment kinds offered by the server. A refusal is a PaymentKindException: status 14
// "No se pudo conectar con el servidor.", any other the server's message or "Error
// desconocido (N)"; the call's kind is its callFailure().
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "features/payments/domain/payment_kind_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <memory>

namespace morvia {

class ApiClients;

class PaymentKindException : public Failure {
 public:
  using Failure::Failure;
};

class PaymentKindGrpcDatasource {
 public:
  explicit PaymentKindGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  // "/paymentkind.PaymentKindService/ListPaymentKinds": the kinds in the server's order.
  [[nodiscard]] Future<QList<PaymentKindEntity>> listPaymentKinds(bool onlyEnabled = false) const;
  // "/paymentkind.PaymentKindService/ListOrgPaymentKinds": the codes the organisation enabled.
  [[nodiscard]] Future<QStringList> listOrgPaymentKinds() const;
  // "/paymentkind.PaymentKindService/UpdateOrgPaymentKinds": enables exactly `codes`, in order.
  [[nodiscard]] Future<void> updateOrgPaymentKinds(const QStringList& codes) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<PaymentKindGrpcDatasource> paymentKindGrpcDatasourceProvider;

}  // namespace morvia
