/*
 * Reads and updates the organisation's parameters and lists the activity codes. Each method makes
 * a client, sends one request and passes the call to mappedCall with a function that turns the
 * answer into the program's own type. Nothing is cached here, so each call goes to the server.
 */
#include "features/settings/data/reference_grpc_datasources.h"

#include "core/grpc/clients/acteco_service_client.h"
#include "core/grpc/clients/parameters_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/session/api_clients.h"
#include "core/utils/wire_text.h"

namespace morvia {

namespace {

// Used for both the read and the update, so a caller gets the same four values in the same form
// from either.
db::RemoteParameters parametersOf(const parameters::GetParametersResponse& answer) {
  db::RemoteParameters remote;
  remote.defaultLeaseSize = answer.default_lease_size();
  remote.blindCashCount = answer.blind_cash_count();
  remote.requireOpenShift = answer.require_open_shift();
  remote.commitmentNotifyDaysBefore = answer.commitment_notify_days_before();
  return remote;
}

}  // namespace

Future<db::RemoteParameters> ParametersGrpcDatasource::getParameters() const {
  return mappedCall(clients_->make<ParametersServiceClient>().getParameters(parameters::GetParametersRequest()),
                    keepCallFailure, parametersOf);
}

// The request carries all four values, so a caller that changes one must fill the other three with
// their current values. The result comes from the server's answer and may replace what the caller
// holds.
Future<db::RemoteParameters> ParametersGrpcDatasource::updateParameters(const db::RemoteParameters& values) const {
  parameters::UpdateParametersRequest request;
  request.set_blind_cash_count(values.blindCashCount);
  // The request field takes a qint32, so the value must fit in 32 bits; the same goes for the
  // lease size below.
  request.set_commitment_notify_days_before(static_cast<qint32>(values.commitmentNotifyDaysBefore));
  request.set_default_lease_size(static_cast<qint32>(values.defaultLeaseSize));
  request.set_require_open_shift(values.requireOpenShift);
  return mappedCall(clients_->make<ParametersServiceClient>().updateParameters(request), keepCallFailure,
                    parametersOf);
}

Future<QList<ActecoEntity>> ActecoGrpcDatasource::listActeco() const {
  return mappedCall(clients_->make<ActecoServiceClient>().listActeco(acteco::ListActecoRequest()), keepCallFailure,
                    [](const acteco::ListActecoResponse& answer) {
                      QList<ActecoEntity> out;
                      // Appending keeps the server's order, and an answer without items gives an
                      // empty list rather than a failure.
                      for (const auto& item : answer.items())
                        out.append({cappedFromWire(item.codigo()), cappedFromWire(item.descripcion())});
                      return out;
                    });
}

const Provider<ParametersGrpcDatasource> parametersGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<ParametersGrpcDatasource>(scope.read(apiClientsProvider)); },
    "parametersGrpcDatasourceProvider"};
const Provider<ActecoGrpcDatasource> actecoGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<ActecoGrpcDatasource>(scope.read(apiClientsProvider)); },
    "actecoGrpcDatasourceProvider"};

}  // namespace morvia
