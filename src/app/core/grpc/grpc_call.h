#pragma once
#include "core/grpc/call_options.h"
#include "core/grpc/method_descriptor.h"
#include "core/grpc/response_stream.h"
#include "platform/future.h"

#include <QtCore/QFuture>

namespace morvia {

class ClientChannel;

// The end of every interceptor chain: one call on the channel, made as a streaming call
// whatever the method's kind (write the one request, half-close, read to the end), so
// that the responses can be counted. On the wire this is the same as a unary call.
//
// Metadata providers run here, on the calling thread, before anything is sent. Results
// are handed to the UI thread: the unary future finishes there, and stream events are
// delivered there.

// Completes with the one response; zero or several responses fail with status 12, an
// undecodable response with 13, any other status with that status (GrpcError).
[[nodiscard]] Future<MessagePtr> invokeUnary(ClientChannel& channel, const MethodDescriptor& method,
                                const google::protobuf::MessageLite& request, const CallOptions& options);

RawResponseStream invokeServerStreaming(ClientChannel& channel, const MethodDescriptor& method,
                                        const google::protobuf::MessageLite& request, const CallOptions& options);

}  // namespace morvia
