#pragma once
// How callers build a stub: a fresh one per operation, with default options and the one
// ApiKeyInterceptor bound to the session store. Data sources take an ApiClients from
// apiClientsProvider when they are built; when the channel is replaced, the scope
// rebuilds them with the new one.
#include "core/grpc/api_key_interceptor.h"
#include "core/grpc/grpc_providers.h"
#include "core/session/session_local_datasource.h"

#include <memory>

namespace morvia {

inline InterceptorList apiInterceptors(Scope& scope) {
  return {std::make_shared<ApiKeyInterceptor>(scope.read(sessionLocalDatasourceProvider),
                                              scope.read(sessionRejectionsProvider))};
}

// A channel with the interceptors of every call on it.
class ApiClients {
 public:
  ApiClients(std::shared_ptr<ClientChannel> channel, InterceptorList interceptors)
      : channel_(std::move(channel)), interceptors_(std::move(interceptors)) {}

  // A stub, e.g. clients.make<ProductServiceClient>().
  template <class Client>
  Client make() const {
    return Client(channel_, CallOptions{}, interceptors_);
  }

 private:
  std::shared_ptr<ClientChannel> channel_;
  InterceptorList interceptors_;
};

// Stubs on the main channel.
inline const Provider<ApiClients> apiClientsProvider{
    [](Scope& scope) { return std::make_shared<ApiClients>(scope.read(grpcChannelProvider), apiInterceptors(scope)); },
    "apiClientsProvider"};

// Stubs on the sync channel (SyncServiceClient).
inline const Provider<ApiClients> syncClientsProvider{
    [](Scope& scope) { return std::make_shared<ApiClients>(scope.read(syncChannelProvider), apiInterceptors(scope)); },
    "syncClientsProvider"};

}  // namespace morvia
