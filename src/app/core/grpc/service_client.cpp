/*
 * Sends a raw call through a chain of interceptors to the channel, and hands a unary result on to
 * a typed promise. callUnary and callStreaming settle the options once and start at step 0; each
 * step gives its interceptor a continuation for the next, and the step past the last one makes the
 * call. An interceptor can therefore change the method, request or options on the way, or answer
 * without going on.
 */
#include "core/grpc/service_client.h"

#include "core/grpc/client_channel.h"
#include "core/grpc/grpc_call.h"
#include "core/grpc/grpc_error.h"
#include "core/providers/on_ui.h"

namespace morvia {

ServiceClient::ServiceClient(std::shared_ptr<ClientChannel> channel, CallOptions defaultOptions,
                             InterceptorList interceptors)
    : channel_(std::move(channel)), defaultOptions_(std::move(defaultOptions)), interceptors_(std::move(interceptors)) {}

Future<MessagePtr> ServiceClient::callUnary(const MethodDescriptor& method, const google::protobuf::MessageLite& request,
                                             const CallOptions* perCall) const {
  return unaryStep(0, method, request, perCall ? defaultOptions_.mergedWith(*perCall) : defaultOptions_);
}

RawResponseStream ServiceClient::callStreaming(const MethodDescriptor& method,
                                               const google::protobuf::MessageLite& request,
                                               const CallOptions* perCall) const {
  return streamingStep(0, method, request, perCall ? defaultOptions_.mergedWith(*perCall) : defaultOptions_);
}

// promise must point to the QPromise of the same response type that deliver was instantiated for,
// since the cast back from void is not checked.
void ServiceClient::forward(QFuture<MessagePtr> raw, std::shared_ptr<void> promise, Deliver deliver) {
  // The continuation takes the finished future and not its value, so it also runs when the call
  // failed; it keeps the promise alive until then.
  raw.then(QtFuture::Launch::Sync, [promise = std::move(promise), deliver](QFuture<MessagePtr> finished) {
    MessagePtr message;
    try {
      message = finished.result();  // rethrows the call's failure
    } catch (...) {
      deliver(promise.get(), nullptr, std::current_exception());
      return;
    }
    deliver(promise.get(), std::move(message), nullptr);
  });
}

Future<MessagePtr> ServiceClient::unaryStep(size_t index, const MethodDescriptor& method,
                                             const google::protobuf::MessageLite& request,
                                             const CallOptions& options) const {
  if (index == interceptors_.size()) {
    // Tested only after the interceptors have run, so they also see this failure, as a failed
    // future and not as a thrown exception.
    if (!channel_)
      return failedFuture<MessagePtr>(GrpcError(grpc_status::kUnavailable, QStringLiteral("No hay conexión con el servidor."),
                                                QString::fromLatin1(method.path)));
    return invokeUnary(*channel_, method, request, options);
  }
  // index is captured by value, so calling the continuation twice runs the later interceptors and
  // the channel again. With two interceptors, steps 0 and 1 come here and step 2 makes the call.
  return interceptors_[index]->interceptUnary(
      method, request, options,
      [this, index](const MethodDescriptor& m, const google::protobuf::MessageLite& r, const CallOptions& o) {
        return unaryStep(index + 1, m, r, o);
      });
}

RawResponseStream ServiceClient::streamingStep(size_t index, const MethodDescriptor& method,
                                               const google::protobuf::MessageLite& request,
                                               const CallOptions& options) const {
  if (index == interceptors_.size()) {
    if (!channel_) {
      // A holder that is shut down answers the same way; this keeps one path for both.
      RenewingChannel none(nullptr, nullptr, std::nullopt);
      return invokeServerStreaming(none, method, request, options);
    }
    return invokeServerStreaming(*channel_, method, request, options);
  }
  // What comes back through the chain is the stream itself, not its messages; an interceptor that
  // wants those has to listen to it or wrap it.
  return interceptors_[index]->interceptStreaming(
      method, request, options,
      [this, index](const MethodDescriptor& m, const google::protobuf::MessageLite& r, const CallOptions& o) {
        return streamingStep(index + 1, m, r, o);
      });
}

}  // namespace morvia
