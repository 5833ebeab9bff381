#pragma once
#include "core/grpc/client_interceptor.h"
#include "core/grpc/session_token_source.h"
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "platform/future.h"

#include <QtCore/QString>

#include <exception>
#include <memory>
#include <string_view>

namespace morvia {

// The one interceptor of every stub. Each call gets "x-api-key" and, while a session is
// stored, "x-session-token"; these replace any caller metadata of the same key. A unary
// call to a method other than the public ones that fails with status 16 about the
// session publishes the token that it carried on `rejections` (sessionRejectionsProvider).
// The caller gets the call's result unchanged. Metadata is never logged.
class ApiKeyInterceptor final : public ClientInterceptor {
 public:
  using Rejections = StreamController<QString>;

  // The API key is the built-in setting unless given.
  ApiKeyInterceptor(std::shared_ptr<const SessionTokenSource> sessions, std::shared_ptr<Rejections> rejections);
  ApiKeyInterceptor(std::shared_ptr<const SessionTokenSource> sessions, std::shared_ptr<Rejections> rejections,
                    QString apiKey);

  [[nodiscard]] Future<MessagePtr> interceptUnary(const MethodDescriptor& method, const google::protobuf::MessageLite& request,
                                     const CallOptions& options, const UnaryInvoker& next) const override;
  RawResponseStream interceptStreaming(const MethodDescriptor& method, const google::protobuf::MessageLite& request,
                                       const CallOptions& options, const StreamingInvoker& next) const override;

 private:
  std::shared_ptr<const SessionTokenSource> sessions_;
  std::shared_ptr<Rejections> rejections_;
  std::string apiKey_;
};

// The sign-in and password-reset methods: a status 16 from them is a wrong password,
// never a rejected session.
bool isPublicMethod(std::string_view path);

// True for a gRPC failure with status 16 whose message (empty when it has none)
// contains "session", case-sensitive.
bool isSessionRejection(const Failure& failure);
bool isSessionRejection(std::exception_ptr error);

// Tokens the server rejected, for the scope's whole life: no replay, delivered on the UI
// thread. Every interceptor of the scope publishes on it.
inline const Provider<StreamController<QString>> sessionRejectionsProvider{
    [](Scope&) { return std::make_shared<StreamController<QString>>(); }, "sessionRejectionsProvider"};

}  // namespace morvia
