#pragma once
// How callers build a stub: a fresh one per operation, on the channel read at the time of
// the call, with default options and the one ApiKeyInterceptor bound to the session store.
#include "core/grpc/api_key_interceptor.h"
#include "core/grpc/grpc_providers.h"
#include "features/auth/data/datasources/session_local_datasource.h"

namespace morvia {

inline InterceptorList apiInterceptors(Scope& scope) {
  return {std::make_shared<ApiKeyInterceptor>(scope.read(sessionLocalDatasourceProvider))};
}

// A stub on the main channel, e.g. apiClient<ProductServiceClient>(scope).
template <class Client>
Client apiClient(Scope& scope) {
  return Client(scope.read(grpcChannelProvider), CallOptions{}, apiInterceptors(scope));
}

// A stub on the sync channel (SyncServiceClient).
template <class Client>
Client syncClient(Scope& scope) {
  return Client(scope.read(syncChannelProvider), CallOptions{}, apiInterceptors(scope));
}

}  // namespace morvia
