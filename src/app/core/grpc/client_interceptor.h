#pragma once
#include "core/grpc/call_options.h"
#include "core/grpc/method_descriptor.h"
#include "core/grpc/response_stream.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <functional>
#include <memory>
#include <vector>

namespace morvia {

// The next step of a call: the following interceptor, or the channel after the last one.
using UnaryInvoker = std::function<Future<MessagePtr>(const MethodDescriptor&, const google::protobuf::MessageLite&,
                                                       const CallOptions&)>;
using StreamingInvoker = std::function<RawResponseStream(const MethodDescriptor&, const google::protobuf::MessageLite&,
                                                         const CallOptions&)>;

// Sees every call of a stub before it reaches the channel, in list order. An interceptor
// may pass the call on with further options merged in and may watch the result. A
// QFuture keeps only one continuation (the stub's own), so an interceptor watches a
// result with a QFutureWatcher, never with then().
class ClientInterceptor {
 public:
  virtual ~ClientInterceptor() = default;

  [[nodiscard]] virtual Future<MessagePtr> interceptUnary(const MethodDescriptor& method, const google::protobuf::MessageLite& request,
                                             const CallOptions& options, const UnaryInvoker& next) const {
    return next(method, request, options);
  }
  virtual RawResponseStream interceptStreaming(const MethodDescriptor& method,
                                               const google::protobuf::MessageLite& request, const CallOptions& options,
                                               const StreamingInvoker& next) const {
    return next(method, request, options);
  }
};

using InterceptorList = std::vector<std::shared_ptr<const ClientInterceptor>>;

}  // namespace morvia
