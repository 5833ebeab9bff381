#include "features/payments/data/payment_kind_grpc_datasource.h"

#include "core/grpc/clients/payment_kind_service_client.h"
#include "core/grpc/grpc_error.h"
#include "core/session/api_clients.h"

namespace morvia {

namespace {

// Only 14 has words of its own here.
const CallFailureTexts kPaymentKindTexts{.timeout = {}, .alreadyExists = {}};

}  // namespace

QFuture<QList<PaymentKindEntity>> PaymentKindGrpcDatasource::listPaymentKinds(bool onlyEnabled) const {
  paymentkind::ListPaymentKindsRequest request;
  request.set_only_enabled(onlyEnabled);
  return clients_->make<PaymentKindServiceClient>().listPaymentKinds(request).then(
      QtFuture::Launch::Sync, [](QFuture<paymentkind::ListPaymentKindsResponse> done) {
        rethrowCallFailure<PaymentKindException>(done, kPaymentKindTexts);
        const paymentkind::ListPaymentKindsResponse answer = done.result();
        QList<PaymentKindEntity> kinds;
        for (const auto& item : answer.payment_kinds()) {
          PaymentKindEntity kind;
          kind.code = QString::fromStdString(item.code());
          kind.label = QString::fromStdString(item.label());
          kind.description = QString::fromStdString(item.description());
          kind.requiresReference = item.requires_reference();
          kind.requiresChange = item.requires_change();
          kind.allowsPartial = item.allows_partial();
          kind.isCashEquivalent = item.is_cash_equivalent();
          kinds.append(kind);
        }
        return kinds;
      });
}

QFuture<QStringList> PaymentKindGrpcDatasource::listOrgPaymentKinds() const {
  return clients_->make<PaymentKindServiceClient>()
      .listOrgPaymentKinds(paymentkind::ListOrgPaymentKindsRequest())
      .then(QtFuture::Launch::Sync, [](QFuture<paymentkind::ListOrgPaymentKindsResponse> done) {
        rethrowCallFailure<PaymentKindException>(done, kPaymentKindTexts);
        const paymentkind::ListOrgPaymentKindsResponse answer = done.result();
        QStringList codes;
        for (const auto& code : answer.codes()) codes.append(QString::fromStdString(code));
        return codes;
      });
}

QFuture<void> PaymentKindGrpcDatasource::updateOrgPaymentKinds(const QStringList& codes) const {
  paymentkind::UpdateOrgPaymentKindsRequest request;
  for (const QString& code : codes) request.add_codes(code.toStdString());
  return clients_->make<PaymentKindServiceClient>().updateOrgPaymentKinds(request).then(
      QtFuture::Launch::Sync, [](QFuture<paymentkind::UpdateOrgPaymentKindsResponse> done) {
        rethrowCallFailure<PaymentKindException>(done, kPaymentKindTexts);
      });
}

const Provider<PaymentKindGrpcDatasource> paymentKindGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<PaymentKindGrpcDatasource>(scope.read(apiClientsProvider)); },
    "paymentKindGrpcDatasourceProvider"};

}  // namespace morvia
