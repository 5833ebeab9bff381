#include "features/notifications/data/user_grpc_datasource.h"

#include "core/grpc/clients/user_service_client.h"
#include "core/grpc/grpc_error.h"
#include "core/session/api_clients.h"

namespace morvia {

QString userStatusMessage(int statusCode, const QString& serverMessage) {
  switch (statusCode) {
    case grpc_status::kInvalidArgument:
    case grpc_status::kPermissionDenied:
    case grpc_status::kResourceExhausted:
    case grpc_status::kFailedPrecondition:
      return serverMessage.isEmpty() ? QStringLiteral("No se pudo completar la operación.") : serverMessage;
    default: return grpcStatusMessage(statusCode, serverMessage, QStringLiteral("Usuario no encontrado."));
  }
}

QFuture<QList<UserEntity>> UserGrpcDatasource::listUsers() const {
  return clients_->make<UserServiceClient>().listUsers({}).then(
      QtFuture::Launch::Sync, [](QFuture<user::ListUsersResponse> done) {
        try {
          done.waitForFinished();
        } catch (const Failure& failure) {
          const auto* grpc = failure.as<GrpcError>();
          if (!grpc) throw;
          const QString message = userStatusMessage(grpc->statusCode(), grpc->statusMessage().value_or(QString()));
          throw UserException(message, grpc->statusCode(), failure.detail());
        }
        const user::ListUsersResponse answer = done.result();
        QList<UserEntity> users;
        for (const auto& u : answer.users()) {
          UserEntity e;
          e.id = QString::fromStdString(u.id());
          e.name = QString::fromStdString(u.name());
          e.email = QString::fromStdString(u.email());
          e.roleId = QString::fromStdString(u.role_id());
          e.roleName = QString::fromStdString(u.role_name());
          e.active = u.active();
          for (const auto& s : u.store_ids()) e.storeIds.append(QString::fromStdString(s));
          users.append(e);
        }
        return users;
      });
}

}  // namespace morvia
