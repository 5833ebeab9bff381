/*
 * Adds the API key and the stored session token to outgoing calls, and reports the token when the
 * server rejects the session. For a unary call, the metadata provider notes the token it sent in a
 * shared slot, and a failure watcher reads that slot later to publish it. Streaming calls get the
 * same metadata but no watcher. Constructors fix the API key, while the token is looked up again
 * for each call.
 */
#include "core/grpc/api_key_interceptor.h"

#include "core/grpc/grpc_error.h"
#include "core/providers/on_ui.h"
#include "platform/app_settings.h"

#include <QtCore/QCoreApplication>

#include <array>

namespace morvia {

namespace {

constexpr std::array<std::string_view, 4> kPublicMethods{
    "/auth.AuthService/SignIn", "/auth.AuthService/RequestPasswordReset", "/auth.AuthService/ResetPassword",
    "/auth.AuthService/ChangeForcedPassword"};

// The metadata provider of one call. `carried` receives the token this call was sent with.
MetadataProvider provider(std::shared_ptr<const SessionTokenSource> sessions, std::string apiKey,
                          std::shared_ptr<std::optional<QString>> carried) {
  // The token is read when this provider runs, not when the stub is built, so a session stored in
  // between is used. The slot is shared because the watcher outlives this function.
  return [sessions = std::move(sessions), apiKey = std::move(apiKey), carried](CallMetadata& metadata) {
    metadata["x-api-key"] = apiKey;
    // Without a stored session a caller's own token goes out as given: sign-out sends the
    // token it ends that way, after the session has been cleared.
    const std::optional<QString> token = sessions ? sessions->storedSessionToken() : std::nullopt;
    if (!token) return;
    metadata["x-session-token"] = token->toStdString();
    if (carried) *carried = token;
  };
}

// Watches a result without taking the future's one continuation; reports on the UI thread.
void whenFailed(const QFuture<MessagePtr>& future, std::function<void(const Failure&)> onFailure) {
  auto* app = QCoreApplication::instance();
  // Without an application object there is no UI thread to report on; the caller still gets its
  // result, but no rejection is published.
  if (!app) return;
  onUi(future, app, [](const MessagePtr&) {}, [onFailure = std::move(onFailure)](const Failure& failure) {
    onFailure(failure);
  });
}

}  // namespace

ApiKeyInterceptor::ApiKeyInterceptor(std::shared_ptr<const SessionTokenSource> sessions,
                                     std::shared_ptr<Rejections> rejections)
    : ApiKeyInterceptor(std::move(sessions), std::move(rejections), AppSettings::value(Setting::ApiKey)) {}

ApiKeyInterceptor::ApiKeyInterceptor(std::shared_ptr<const SessionTokenSource> sessions,
                                     std::shared_ptr<Rejections> rejections, QString apiKey)
    : sessions_(std::move(sessions)), rejections_(std::move(rejections)), apiKey_(apiKey.toStdString()) {}

Future<MessagePtr> ApiKeyInterceptor::interceptUnary(const MethodDescriptor& method,
                                                      const google::protobuf::MessageLite& request,
                                                      const CallOptions& options, const UnaryInvoker& next) const {
  auto carried = std::make_shared<std::optional<QString>>();
  CallOptions own;
  own.metadataProviders.push_back(provider(sessions_, apiKey_, carried));
  QFuture<MessagePtr> result = next(method, request, options.mergedWith(own));
  if (!isPublicMethod(method.path)) {
    whenFailed(result, [carried, rejections = rejections_](const Failure& failure) {
      // The slot stays empty when no session was stored, so a call sent with the caller's own
      // token publishes nothing. Publishing the token that was sent, not the one stored now, lets
      // a listener tell a late failure of an old session from one of the current session.
      if (rejections && *carried && isSessionRejection(failure)) rejections->add(**carried);
    });
  }
  return result;
}

RawResponseStream ApiKeyInterceptor::interceptStreaming(const MethodDescriptor& method,
                                                        const google::protobuf::MessageLite& request,
                                                        const CallOptions& options,
                                                        const StreamingInvoker& next) const {
  CallOptions own;
  // Null because no watcher here would read the token back.
  own.metadataProviders.push_back(provider(sessions_, apiKey_, nullptr));
  return next(method, request, options.mergedWith(own));
}

bool isPublicMethod(std::string_view path) {
  for (auto p : kPublicMethods)
    if (p == path) return true;
  return false;
}

// Both the status and the text must match: Unauthenticated with "invalid session" counts, while
// "Session expired" does not, because of its capital S.
bool isSessionRejection(const Failure& failure) {
  return GrpcError::isGrpcFailure(failure) && failure.callFailure() == CallFailure::Unauthenticated &&
         failure.message().contains(QLatin1String("session"), Qt::CaseSensitive);
}

bool isSessionRejection(std::exception_ptr error) {
  const auto failure = GrpcError::fromException(error);
  return failure && isSessionRejection(*failure);
}

}  // namespace morvia
