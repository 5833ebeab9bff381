#pragma once
#include "core/session/auth_session.h"
#include "features/auth/domain/entities/password_reset_issued.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

namespace morvia {

// Sign-in and the password calls. Failures are AuthExceptions for the server's
// refusals; anything else passes through as it came.
class AuthRepository {
 public:
  virtual ~AuthRepository() = default;
  [[nodiscard]] virtual Future<AuthSession> signIn(const QString& username, const QString& password) = 0;
  [[nodiscard]] virtual Future<void> changeForcedPassword(const QString& username, const QString& currentPassword,
                                             const QString& newPassword) = 0;
  [[nodiscard]] virtual Future<PasswordResetIssued> requestPasswordReset(const QString& email) = 0;
  [[nodiscard]] virtual Future<void> resetPassword(const QString& email, const QString& code, const QString& newPassword) = 0;
};

}  // namespace morvia
