/*
 * Fetches the users and converts them to entities, turning a failed gRPC call into a UserException
 * with text for the user. The continuation on the call's future does both, so callers see either a
 * complete list or an exception. userFailureText chooses the wording from the failure's status.
 */
#include "features/notifications/data/user_grpc_datasource.h"

#include "core/grpc/clients/user_service_client.h"
#include "core/grpc/grpc_error.h"
#include "core/session/api_clients.h"

namespace morvia {

QString userFailureText(const Failure& failedCall) {
  // The server's own message is preferred for these four statuses, with this sentence as fallback;
  // "not found" has a fixed text instead.
  const auto refused = FailureText::serverOr(QStringLiteral("No se pudo completar la operación."));
  return callFailureText(failedCall, {.notFound = FailureText::fixed(QStringLiteral("Usuario no encontrado.")),
                                      .invalidArgument = refused,
                                      .failedPrecondition = refused,
                                      .permissionDenied = refused,
                                      .resourceExhausted = refused});
}

QFuture<QList<UserEntity>> UserGrpcDatasource::listUsers() const {
  // The continuation takes the future itself, not its value, so it also runs when the call failed
  // and can translate the failure.
  return clients_->make<UserServiceClient>().listUsers({}).then(
      QtFuture::Launch::Sync, [](QFuture<user::ListUsersResponse> done) {
        try {
          // Rethrows the exception stored in the future, which brings it to the catch below before
          // result() is read.
          done.waitForFinished();
        } catch (const Failure& failure) {
          // Failures of another kind pass on unchanged; only gRPC ones get a status text.
          if (!GrpcError::isGrpcFailure(failure)) throw;
          throw UserException(userFailureText(failure), failure);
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
