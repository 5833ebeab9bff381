#pragma once
// The organisation's terminals with their leased folio blocks, as the tax-authority
// service lists them (always for the production environment). A refusal is a
// SiiException; any other failure passes unchanged.
#include "core/providers/scope.h"
#include "features/administration/domain/terminal_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia {

class ApiClients;

class TerminalsGrpcDatasource {
 public:
  explicit TerminalsGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  // "/sii.SiiService/ListTerminalLeases": the terminals in the server's order.
  [[nodiscard]] Future<QList<TerminalEntity>> listTerminals() const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<TerminalsGrpcDatasource> terminalsGrpcDatasourceProvider;

}  // namespace morvia
