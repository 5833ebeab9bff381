#pragma once
#include "core/session/api_clients.h"
#include "core/session/auth_session.h"
#include "features/auth/domain/entities/password_reset_issued.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <chrono>

namespace morvia {

// The auth service of the central server. Every call builds a fresh client from the
// ApiClients it was built with (the main channel with the session interceptor). The server's refusals become AuthExceptions as
// each operation's table says; failures that are not gRPC failures pass through as they
// came.
class AuthGrpcDatasource {
 public:
  static constexpr std::chrono::milliseconds kSignOutTimeout{5000};

  explicit AuthGrpcDatasource(std::shared_ptr<const ApiClients> clients,
                              std::chrono::milliseconds signOutTimeout = kSignOutTimeout);

  // The session built from the answer; PasswordChangeRequiredException when the server
  // asks for a new password first.
  [[nodiscard]] Future<AuthSession> signIn(const QString& username, const QString& password) const;
  // Ends `token` on the server. Any gRPC failure, the time-out included, is swallowed.
  [[nodiscard]] Future<void> signOut(const QString& token) const;
  [[nodiscard]] Future<void> changeForcedPassword(const QString& username, const QString& currentPassword,
                                     const QString& newPassword) const;
  [[nodiscard]] Future<PasswordResetIssued> requestPasswordReset(const QString& email) const;
  [[nodiscard]] Future<void> resetPassword(const QString& email, const QString& code, const QString& newPassword) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
  std::chrono::milliseconds signOutTimeout_;
};

}  // namespace morvia
