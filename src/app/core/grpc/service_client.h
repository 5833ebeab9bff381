#pragma once
#include "core/grpc/call_options.h"
#include "core/grpc/client_interceptor.h"
#include "core/grpc/method_descriptor.h"
#include "core/grpc/response_stream.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace morvia {

class ClientChannel;

// What every XxxServiceClient is: a channel, default call options and an ordered,
// unmodifiable list of interceptors. A stub keeps no state of its own and opens no
// connection; callers make a fresh one for each operation. Calls are dispatched from
// the UI thread and complete there.
class ServiceClient {
 public:
  explicit ServiceClient(std::shared_ptr<ClientChannel> channel, CallOptions defaultOptions = {},
                         InterceptorList interceptors = {});

  const std::shared_ptr<ClientChannel>& channel() const { return channel_; }
  const CallOptions& defaultOptions() const { return defaultOptions_; }
  const InterceptorList& interceptors() const { return interceptors_; }

 protected:
  // The call's options are the defaults, merged with the per-call options when given;
  // then the interceptors run in list order, the last one handing the call to the channel.
  [[nodiscard]] Future<MessagePtr> callUnary(const MethodDescriptor& method, const google::protobuf::MessageLite& request,
                                const CallOptions* perCall) const;
  RawResponseStream callStreaming(const MethodDescriptor& method, const google::protobuf::MessageLite& request,
                                  const CallOptions* perCall) const;

  // The typed future of a raw call. The decoded message belongs to this call alone and is
  // moved out; a failure passes through untouched. Completes where the raw future does
  // (the UI thread), or at once when it already has.
  template <class Response>
  [[nodiscard]] static Future<Response> typed(QFuture<MessagePtr> raw) {
    auto promise = std::make_shared<QPromise<Response>>();
    promise->start();
    QFuture<Response> future = promise->future();
    forward(std::move(raw), promise, &deliver<Response>);
    return future;
  }

 private:
  using Deliver = void (*)(void* promise, MessagePtr message, std::exception_ptr error);

  template <class Response>
  static void deliver(void* target, MessagePtr message, std::exception_ptr error) {
    auto* promise = static_cast<QPromise<Response>*>(target);
    if (error) promise->setException(error);
    else promise->addResult(std::move(*static_cast<Response*>(message.get())));
    promise->finish();
  }

  // One continuation for every response type: QFuture::then per type is costly to compile.
  static void forward(QFuture<MessagePtr> raw, std::shared_ptr<void> promise, Deliver deliver);

  [[nodiscard]] Future<MessagePtr> unaryStep(size_t index, const MethodDescriptor& method,
                                const google::protobuf::MessageLite& request, const CallOptions& options) const;
  RawResponseStream streamingStep(size_t index, const MethodDescriptor& method,
                                  const google::protobuf::MessageLite& request, const CallOptions& options) const;

  std::shared_ptr<ClientChannel> channel_;
  CallOptions defaultOptions_;
  InterceptorList interceptors_;
};

}  // namespace morvia
