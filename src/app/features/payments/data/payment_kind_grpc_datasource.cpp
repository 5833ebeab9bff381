/*
 * Asks the server for payment kinds and for the organisation's enabled codes, and sends a new set
 * of codes back. Each method fills a request, takes a client from the shared ApiClients and hands
 * the call to mappedCall with the same failure mapping. The two reads also pass a function that
 * turns the answer into Qt values. The class keeps no result, so each call makes a new request.
 */
#include "features/payments/data/payment_kind_grpc_datasource.h"

#include "core/grpc/clients/payment_kind_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/session/api_clients.h"
#include "core/utils/wire_text.h"

namespace morvia {

namespace {

// Only 14 has words of its own here.
const CallFailureTexts kPaymentKindTexts{.timeout = {}, .alreadyExists = {}};

}  // namespace

Future<QList<PaymentKindEntity>> PaymentKindGrpcDatasource::listPaymentKinds(bool onlyEnabled) const {
  paymentkind::ListPaymentKindsRequest request;
  request.set_only_enabled(onlyEnabled);
  return mappedCall(clients_->make<PaymentKindServiceClient>().listPaymentKinds(request), rethrowAs<PaymentKindException>(kPaymentKindTexts), [](const paymentkind::ListPaymentKindsResponse& answer) {
                QList<PaymentKindEntity> kinds;
        for (const auto& item : answer.payment_kinds()) {
          PaymentKindEntity kind;
          kind.code = cappedFromWire(item.code());
          kind.label = cappedFromWire(item.label());
          // The description gets its own limit, kServerNoteLimit, while code and label use the
          // default one.
          kind.description = cappedFromWire(item.description(), kServerNoteLimit);
          kind.requiresReference = item.requires_reference();
          kind.requiresChange = item.requires_change();
          kind.allowsPartial = item.allows_partial();
          kind.isCashEquivalent = item.is_cash_equivalent();
          kinds.append(kind);
        }
        return kinds;
      });
}

Future<QStringList> PaymentKindGrpcDatasource::listOrgPaymentKinds() const {
  return mappedCall(clients_->make<PaymentKindServiceClient>()
      .listOrgPaymentKinds(paymentkind::ListOrgPaymentKindsRequest()), rethrowAs<PaymentKindException>(kPaymentKindTexts), [](const paymentkind::ListOrgPaymentKindsResponse& answer) {
                QStringList codes;
        // Capped in the same way as kind.code in listPaymentKinds, so a code compares equal in
        // both lists.
        for (const auto& code : answer.codes()) codes.append(cappedFromWire(code));
        return codes;
      });
}

Future<void> PaymentKindGrpcDatasource::updateOrgPaymentKinds(const QStringList& codes) const {
  paymentkind::UpdateOrgPaymentKindsRequest request;
  // Appending keeps the caller's order and any duplicates; an empty list sends a request without
  // codes.
  for (const QString& code : codes) request.add_codes(code.toStdString());
  return mappedCall(clients_->make<PaymentKindServiceClient>().updateOrgPaymentKinds(request), rethrowAs<PaymentKindException>(kPaymentKindTexts));
}

const Provider<PaymentKindGrpcDatasource> paymentKindGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<PaymentKindGrpcDatasource>(scope.read(apiClientsProvider)); },
    "paymentKindGrpcDatasourceProvider"};

}  // namespace morvia
