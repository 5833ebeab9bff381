/*
 * Builds the terminals notifier from the session and a fetch function; the lambda shares ownership
 * of the datasource, keeping it alive between reloads.
 */
#include "features/administration/presentation/providers/terminals_provider.h"

#include "features/administration/data/terminals_grpc_datasource.h"

namespace morvia {

std::shared_ptr<TerminalsNotifier> makeTerminalsNotifier(Scope& scope) {
  std::shared_ptr<TerminalsGrpcDatasource> remote = scope.read(terminalsGrpcDatasourceProvider);
  return std::make_shared<TerminalsNotifier>(scope.read(sessionProvider), [remote] { return remote->listTerminals(); });
}

}  // namespace morvia
