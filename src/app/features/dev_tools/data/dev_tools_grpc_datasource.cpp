/*
 * Sends the password as UTF-8 and maps the response to its valid flag, so a rejected password
 * arrives as false, while a call that fails makes the future fail.
 */
#include "features/dev_tools/data/dev_tools_grpc_datasource.h"

#include "core/grpc/clients/dev_tools_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/session/api_clients.h"

namespace morvia {

Future<bool> DevToolsGrpcDatasource::verifyPassword(const QString& password) const {
  devtools::VerifyDevToolsPasswordRequest request;
  request.set_password(password.toStdString());
  return mappedCall(clients_->make<DevToolsServiceClient>().verifyDevToolsPassword(request), keepCallFailure,
                    [](const devtools::VerifyDevToolsPasswordResponse& answer) { return answer.valid(); });
}

}  // namespace morvia
