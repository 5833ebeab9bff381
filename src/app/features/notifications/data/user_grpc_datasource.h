#pragma once
// The organisation's users from the server's user service. A refused call becomes a
// UserException with the Spanish text of its status.
#include "core/providers/failure.h"
#include "features/notifications/domain/user_entity.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

#include <memory>

namespace morvia {

class ApiClients;

class UserException : public Failure {
 public:
  using Failure::Failure;
};

// The text of a refused user call: 3, 7, 8 and 9 the server's message or "No se pudo
// completar la operación.", 5 "Usuario no encontrado.", otherwise the shared status texts.
QString userFailureText(const Failure& failedCall);

class UserGrpcDatasource {
 public:
  explicit UserGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  [[nodiscard]] QFuture<QList<UserEntity>> listUsers() const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

}  // namespace morvia
