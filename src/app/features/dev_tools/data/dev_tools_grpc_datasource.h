#pragma once
#include "platform/future.h"
// The client side of the developer-tools service: the server checks the password that
// unlocks the tools.
#include <QtCore/QFuture>
#include <QtCore/QString>

#include <memory>

namespace morvia {

class ApiClients;

class DevToolsGrpcDatasource {
 public:
  explicit DevToolsGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  // Sends the text exactly as typed; the server's answer (false when it gives none). A
  // refused call fails with the gRPC error itself (status code and message).
  [[nodiscard]] Future<bool> verifyPassword(const QString& password) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

}  // namespace morvia
