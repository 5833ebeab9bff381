#include "core/grpc/grpc_call.h"

#include "core/grpc/client_channel.h"
#include "core/grpc/grpc_error.h"
#include "core/grpc/server_answers.h"
#include "core/providers/on_ui.h"

#include <QtCore/QPromise>

#include <google/protobuf/message_lite.h>
#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/generic/generic_stub.h>

#include <atomic>
#include <chrono>

namespace morvia {

// Responses come back on gRPC's threads; everything the callers see happens on the UI
// thread, through postToUi.
namespace {

GrpcError errorFor(const grpc::Status& status, const char* path) {
  return GrpcError(static_cast<int>(status.error_code()), QString::fromStdString(status.error_message()),
                   QString::fromLatin1(path));
}

bool validKey(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')) return false;
  return true;
}

bool validValue(const std::string& key, const std::string& value) {
  if (key.size() > 4 && key.compare(key.size() - 4, 4, "-bin") == 0) return true;
  for (unsigned char c : value)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// What happens with the responses of one call.
class CallSink {
 public:
  virtual ~CallSink() = default;
  // Takes one decoded response; sets `failure` and returns false to end the call.
  virtual bool onResponse(MessagePtr message, std::optional<grpc::Status>& failure) = 0;
  // Runs once, with the call's final status (or the failure that ended it).
  virtual void onDone(const grpc::Status& status) = 0;
};

class UnarySink final : public CallSink {
 public:
  UnarySink(std::shared_ptr<QPromise<MessagePtr>> promise, const char* path, std::weak_ptr<ServerAnswers> answers)
      : promise_(std::move(promise)), path_(path), answers_(std::move(answers)) {}

  bool onResponse(MessagePtr message, std::optional<grpc::Status>& failure) override {
    if (++count_ == 1) {
      response_ = std::move(message);
      return true;
    }
    failure = grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "El servidor envió más de una respuesta.");
    return false;
  }

  void onDone(const grpc::Status& status) override {
    grpc::Status final = status;
    if (status.ok() && count_ == 0)
      final = grpc::Status(grpc::StatusCode::UNIMPLEMENTED, "El servidor no envió respuesta.");
    postToUi([promise = promise_, final, response = std::move(response_), path = path_, answers = answers_] {
      if (final.ok()) {
        if (auto told = answers.lock()) told->noteAnswered();
        promise->addResult(response);
      } else {
        promise->setException(std::make_exception_ptr(errorFor(final, path)));
      }
      promise->finish();
    });
  }

 private:
  std::shared_ptr<QPromise<MessagePtr>> promise_;
  const char* path_;
  std::weak_ptr<ServerAnswers> answers_;
  MessagePtr response_;
  int count_ = 0;
};

struct StreamState {
  StreamController<MessagePtr> controller;
  std::shared_ptr<grpc::ClientContext> context;
  std::atomic<bool> cancelled{false};
};

class StreamingSink final : public CallSink {
 public:
  StreamingSink(std::shared_ptr<StreamState> state, const char* path, std::weak_ptr<ServerAnswers> answers)
      : state_(std::move(state)), path_(path), answers_(std::move(answers)) {}

  bool onResponse(MessagePtr message, std::optional<grpc::Status>&) override {
    // The first message is the server's answer; the rest of a long stream says no more.
    std::weak_ptr<ServerAnswers> answers = answered_ ? std::weak_ptr<ServerAnswers>() : answers_;
    answered_ = true;
    postToUi([state = state_, message = std::move(message), answers] {
      if (auto told = answers.lock()) told->noteAnswered();
      if (!state->cancelled) state->controller.add(message);
    });
    return true;
  }

  void onDone(const grpc::Status& status) override {
    postToUi([state = state_, status, path = path_] {
      if (state->cancelled) return;
      if (!status.ok()) state->controller.addError(errorFor(status, path));
      state->controller.close();
    });
  }

 private:
  std::shared_ptr<StreamState> state_;
  const char* path_;
  std::weak_ptr<ServerAnswers> answers_;
  bool answered_ = false;
};

// One call through the generic stub. It is deleted once the call is done.
class CallReactor final : public grpc::ClientBidiReactor<grpc::ByteBuffer, grpc::ByteBuffer> {
 public:
  CallReactor(std::shared_ptr<grpc::Channel> channel, std::shared_ptr<grpc::ClientContext> context,
              const MethodDescriptor& method, grpc::ByteBuffer request, std::unique_ptr<CallSink> sink)
      : channel_(std::move(channel)),
        context_(std::move(context)),
        method_(method),
        request_(std::move(request)),
        sink_(std::move(sink)) {}

  void start() {
    grpc::GenericStub stub(channel_);
    stub.PrepareBidiStreamingCall(context_.get(), method_.path, grpc::StubOptions(), this);
    StartWriteLast(&request_, grpc::WriteOptions());  // the one request, then the half-close
    StartRead(&response_);
    StartCall();
  }

  void OnReadDone(bool ok) override {
    if (!ok) return;  // the server ended its side; OnDone follows
    MessagePtr message = method_.decodeResponse(response_);
    response_.Clear();
    if (!message) {
      failure_ = grpc::Status(grpc::StatusCode::INTERNAL, "Respuesta del servidor con formato inválido.");
      context_->TryCancel();
      return;
    }
    if (!sink_->onResponse(std::move(message), failure_)) {
      context_->TryCancel();
      return;
    }
    StartRead(&response_);
  }

  void OnDone(const grpc::Status& status) override {
    sink_->onDone(failure_ ? *failure_ : status);
    // Deleted on the UI thread: the context and this reactor hold the channel, and a
    // channel whose last reference drops on gRPC's callback thread shuts down the
    // completion queue that thread is running (gRPC 1.51 aborts).
    postToUi([self = std::shared_ptr<CallReactor>(this)] {});
  }

 private:
  std::shared_ptr<grpc::Channel> channel_;  // kept until the call ends, even when renewed meanwhile
  std::shared_ptr<grpc::ClientContext> context_;
  const MethodDescriptor method_;
  grpc::ByteBuffer request_;
  grpc::ByteBuffer response_;
  std::unique_ptr<CallSink> sink_;
  std::optional<grpc::Status> failure_;
};

// Everything a call needs before it can start; a status when it cannot start.
struct PreparedCall {
  std::shared_ptr<grpc::Channel> channel;
  std::shared_ptr<grpc::ClientContext> context;
  grpc::ByteBuffer request;
  std::optional<grpc::Status> failure;
};

// `defaultTimeout` applies when the options set no time-out of their own (unary calls:
// a server that accepts and never answers must not hold the caller).
PreparedCall prepare(ClientChannel& channel, const MethodDescriptor& method,
                     const google::protobuf::MessageLite& request, const CallOptions& options,
                     std::optional<std::chrono::milliseconds> defaultTimeout) {
  PreparedCall call;
  CallMetadata metadata = options.metadata;
  try {
    for (const auto& provider : options.metadataProviders)
      if (provider) provider(metadata);
  } catch (const Failure& f) {
    call.failure = grpc::Status(grpc::StatusCode::INTERNAL, f.message().toStdString());
    return call;
  } catch (...) {
    call.failure = grpc::Status(grpc::StatusCode::INTERNAL, "No se pudo preparar la llamada.");
    return call;
  }
  call.context = std::make_shared<grpc::ClientContext>();
  for (const auto& [key, value] : metadata) {
    // gRPC aborts the process on a malformed header; such a call fails instead.
    if (!validKey(key) || !validValue(key, value)) {
      call.failure = grpc::Status(grpc::StatusCode::INTERNAL, "Metadatos de llamada inválidos.");
      return call;
    }
    call.context->AddMetadata(key, value);
  }
  if (options.timeout) call.context->set_deadline(std::chrono::system_clock::now() + *options.timeout);
  else if (const auto limit = defaultTimeout) call.context->set_deadline(std::chrono::system_clock::now() + *limit);
  if (!method.encodeRequest(request, &call.request)) {
    call.failure = grpc::Status(grpc::StatusCode::INTERNAL, "No se pudo codificar la solicitud.");
    return call;
  }
  call.channel = channel.channelForCall();
  if (!call.channel)
    call.failure = grpc::Status(grpc::StatusCode::UNAVAILABLE, "No hay conexión con el servidor.");
  return call;
}

}  // namespace

Future<MessagePtr> invokeUnary(ClientChannel& channel, const MethodDescriptor& method,
                                const google::protobuf::MessageLite& request, const CallOptions& options) {
  PreparedCall call = prepare(channel, method, request, options, channel.unaryTimeoutFor(method.path));
  if (call.failure) return failedFuture<MessagePtr>(errorFor(*call.failure, method.path));
  auto promise = std::make_shared<QPromise<MessagePtr>>();
  promise->start();
  QFuture<MessagePtr> future = promise->future();
  auto* reactor = new CallReactor(std::move(call.channel), std::move(call.context), method, std::move(call.request),
                                  std::make_unique<UnarySink>(promise, method.path, processServerAnswers()));
  reactor->start();
  return future;
}

RawResponseStream invokeServerStreaming(ClientChannel& channel, const MethodDescriptor& method,
                                        const google::protobuf::MessageLite& request, const CallOptions& options) {
  auto state = std::make_shared<StreamState>();
  PreparedCall call = prepare(channel, method, request, options, std::nullopt);
  if (call.failure) {
    postToUi([state, status = *call.failure, path = method.path] {
      if (state->cancelled) return;
      state->controller.addError(errorFor(status, path));
      state->controller.close();
    });
  } else {
    state->context = call.context;
    auto* reactor = new CallReactor(std::move(call.channel), std::move(call.context), method, std::move(call.request),
                                    std::make_unique<StreamingSink>(state, method.path, processServerAnswers()));
    reactor->start();
  }
  std::weak_ptr<StreamState> weak = state;
  return RawResponseStream(state->controller.stream(), [weak] {
    if (auto s = weak.lock()) {
      s->cancelled = true;
      if (s->context) s->context->TryCancel();
    }
  });
}

}  // namespace morvia
