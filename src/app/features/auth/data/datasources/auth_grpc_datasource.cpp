/*
 * Turns the sign-in and password calls into requests to the auth service, and the answers into the
 * app's own values. Each method fills a request, sends it through a client made for that call and
 * gives mappedCall two functions, one for a failed call and one for the answer. Failures go
 * through a status table chosen by the operation, because the same gRPC status means one thing at
 * sign-in and another in a reset; signing out has no table and ignores them. A sign-in answer must
 * also pass size and token checks before it becomes a session.
 */
#include "features/auth/data/datasources/auth_grpc_datasource.h"

#include "core/session/api_clients.h"
#include "core/grpc/clients/auth_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/utils/wire_text.h"
#include "features/auth/domain/entities/auth_exception.h"

#include <exception>
#include <type_traits>

namespace morvia {

namespace {

// Which status table applies.
enum class Table { SignIn, ChangeForcedPassword, PasswordReset };

// A session is kept in the preferences and its token goes out with every call: an
// answer with a token or texts beyond these sizes is refused whole, never stored.
constexpr std::size_t kMaxTokenBytes = 4096;
// Counted in bytes of UTF-8, not in characters: a name of 600 two-byte letters is 1200 bytes long
// and is refused.
constexpr std::size_t kMaxTextBytes = 1024;
// Holds for the stores and the modules separately, so 1000 of each still pass.
constexpr int kMaxListEntries = 1000;

// Accepts 0x21 to 0x7e, which leaves out the space, control characters and every byte of a
// non-ASCII letter. The token travels as text metadata, where line breaks and such bytes have no
// place. An empty text passes.
bool printableAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

// The limits themselves are allowed: a token of 4096 bytes passes, one of 4097 fails. One field
// out of bounds is enough to refuse the answer.
bool saneSession(const auth::SignInResponse& answer) {
  if (answer.session_token().size() > kMaxTokenBytes || !printableAscii(answer.session_token())) return false;
  for (const std::string* text : {&answer.org_id(), &answer.user_id(), &answer.name(), &answer.email(), &answer.role()})
    if (text->size() > kMaxTextBytes) return false;
  // The counts are checked first, so the loops below see at most 1000 entries each.
  if (answer.store_ids_size() > kMaxListEntries || answer.modules_size() > kMaxListEntries) return false;
  for (const auto& id : answer.store_ids())
    if (id.size() > kMaxTextBytes) return false;
  for (const auto& key : answer.modules())
    if (key.size() > kMaxTextBytes) return false;
  return true;
}

// Throws the AuthException of a failed call for the given table.
[[noreturn]] void throwMapped(Table table, const Failure& failure) {
  // Each test ends in a throw, so the first match decides. PermissionDenied shows the difference
  // between the tables: a suspended organisation for SignIn, a refused reset for PasswordReset,
  // and the general Unknown for ChangeForcedPassword.
  const CallFailure kind = failure.callFailure();
  using Kind = AuthException::Kind;
  if (kind == CallFailure::PermissionDenied && table == Table::SignIn)
    throw AuthException(
        Kind::OrganizationSuspended,
        QStringLiteral("La cuenta de tu organización está suspendida. Contacta a soporte para reactivarla."), failure);
  // The reset calls send no current password, so for them this status cannot mean a wrong one and
  // falls through to Unknown.
  if (kind == CallFailure::Unauthenticated && table != Table::PasswordReset)
    throw AuthException(Kind::InvalidCredentials, QStringLiteral("Usuario o contraseña incorrectos."), failure);
  // InvalidArgument at sign-in is left out here and ends as Unknown.
  const bool refused = (kind == CallFailure::InvalidArgument && table != Table::SignIn) ||
                       (kind == CallFailure::PermissionDenied && table == Table::PasswordReset);
  if (refused) {
    // The table alone picks the wording; both statuses that can lead here get the same text.
    const auto text = FailureText::serverOr(table == Table::ChangeForcedPassword
                                                ? QStringLiteral("No se pudo cambiar la contraseña.")
                                                : QStringLiteral("No se pudo completar la operación."));
    // The failed call is passed along so that callFailure() can still be read from the new
    // exception.
    throw AuthException(Kind::PasswordReset,
                        callFailureText(failure, {.invalidArgument = text, .permissionDenied = text}), failure);
  }
  throw AuthException(Kind::Unknown, callFailureText(failure), failure);
}

// The rethrow of one table's calls.
auto authFailures(Table table) {
  // The table is captured by value because the function runs when the call fails, after
  // authFailures has returned.
  return [table](const Failure& failure) { throwMapped(table, failure); };
}

}  // namespace

AuthGrpcDatasource::AuthGrpcDatasource(std::shared_ptr<const ApiClients> clients,
                                       std::chrono::milliseconds signOutTimeout)
    : clients_(std::move(clients)), signOutTimeout_(signOutTimeout) {}

Future<AuthSession> AuthGrpcDatasource::signIn(const QString& username, const QString& password) const {
  auth::SignInRequest request;
  request.set_username(username.toStdString());
  request.set_password(password.toStdString());
  return mappedCall(clients_->make<AuthServiceClient>().signIn(request), authFailures(Table::SignIn),
                [](const auth::SignInResponse& answer) {
                  // Tested before saneSession: an answer with this flag never becomes a session,
                  // so its other fields do not matter.
                  if (answer.force_change_password()) throw PasswordChangeRequiredException();
                  if (!saneSession(answer))
                    throw AuthException(AuthException::Kind::Unknown,
                                        QStringLiteral("El servidor envió una sesión inválida."));
                  AuthSession session;
                  session.orgId = QString::fromStdString(answer.org_id());
                  session.sessionToken = QString::fromStdString(answer.session_token());
                  session.userId = QString::fromStdString(answer.user_id());
                  // Only these three texts go through the cap. Ids, module keys and the token are
                  // copied whole, since a shortened one would no longer match.
                  session.name = cappedFromWire(answer.name());
                  session.email = cappedFromWire(answer.email());
                  session.role = cappedFromWire(answer.role());
                  for (const auto& id : answer.store_ids()) session.storeIds.append(QString::fromStdString(id));
                  for (const auto& key : answer.modules()) session.modules.append(QString::fromStdString(key));
                  return session;
                });
}

Future<void> AuthGrpcDatasource::signOut(const QString& token) const {
  CallOptions options;
  // The token goes in this call's own metadata, so the session that ends is the one passed in.
  options.metadata["x-session-token"] = token.toStdString();
  options.timeout = signOutTimeout_;
  // A failed call counts as signed out: the server ends stale tokens by itself.
  return mappedCall(clients_->make<AuthServiceClient>().signOut(auth::SignOutRequest(), options),
                    [](const Failure&) { return true; }, [](const auth::SignOutResponse&) {});
}

Future<void> AuthGrpcDatasource::changeForcedPassword(const QString& username, const QString& currentPassword,
                                                      const QString& newPassword) const {
  // The user has no session at this point, as signIn threw instead of returning one; name and
  // current password identify them again.
  auth::ChangeForcedPasswordRequest request;
  request.set_username(username.toStdString());
  request.set_current_password(currentPassword.toStdString());
  request.set_new_password(newPassword.toStdString());
  return mappedCall(clients_->make<AuthServiceClient>().changeForcedPassword(request), authFailures(Table::ChangeForcedPassword),
                [](const auth::ChangeForcedPasswordResponse&) {});
}

Future<PasswordResetIssued> AuthGrpcDatasource::requestPasswordReset(const QString& email) const {
  auth::RequestPasswordResetRequest request;
  request.set_email(email.toStdString());
  return mappedCall(clients_->make<AuthServiceClient>().requestPasswordReset(request), authFailures(Table::PasswordReset),
                [](const auth::RequestPasswordResetResponse& answer) {
                  return PasswordResetIssued{std::chrono::seconds(answer.expires_in_seconds()),
                                             std::chrono::seconds(answer.resend_in_seconds())};
                });
}

Future<void> AuthGrpcDatasource::resetPassword(const QString& email, const QString& code,
                                               const QString& newPassword) const {
  // Nothing is remembered from requestPasswordReset, so the e-mail has to be given again with the
  // code.
  auth::ResetPasswordRequest request;
  request.set_email(email.toStdString());
  request.set_otp_code(code.toStdString());
  request.set_new_password(newPassword.toStdString());
  return mappedCall(clients_->make<AuthServiceClient>().resetPassword(request), authFailures(Table::PasswordReset),
                [](const auth::ResetPasswordResponse&) {});
}

}  // namespace morvia
