#pragma once
#include "core/grpc/call_options.h"
#include "core/grpc/client_channel.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/providers/core_providers.h"
#include "core/providers/scope.h"

namespace morvia {

// The main channel: every stub but the sync one. Read it at the time of the call.
inline const Provider<ClientChannel> grpcChannelProvider{[](Scope& scope) {
  auto channel = createGrpcChannel(scope.read(clockProvider));
  scope.onDispose([channel] { channel->shutdown(); });
  return channel;
}, "grpcChannelProvider"};

// The sync channel: the change stream and its task acknowledgements.
inline const Provider<ClientChannel> syncChannelProvider{[](Scope& scope) {
  auto channel = createSyncChannel(scope.read(clockProvider));
  scope.onDispose([channel] { channel->shutdown(); });
  return channel;
}, "syncChannelProvider"};

// The per-call options of the change stream: default options (no time-out, no metadata).
inline const Provider<CallOptions> syncStreamCallOptionsProvider{
    [](Scope&) { return std::make_shared<CallOptions>(); }, "syncStreamCallOptionsProvider"};

}  // namespace morvia
