#pragma once
#include "core/providers/failure.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

// The failures of sign-in and of the password calls. Each carries the one message shown
// to the user and its kind; a Failure keeps the thrown object, so kindOf reads the kind
// back after any copy made on the way to the UI thread. A refused call keeps how it
// failed (callFailure(): a time-out, no connection, ...). Screens show the message of any
// kind alike; sign-in alone tells apart a forced password change and another
// organisation's unsent records, which keep a type of their own for their fixed texts.
class AuthException : public Failure {
 public:
  enum class Kind {
    OrganizationSuspended,
    InvalidCredentials,
    Unknown,  // any other refusal, worded as every feature words it; callFailure() tells how
    PasswordChangeRequired,
    PasswordReset,
    LocalDataPending,
  };

  AuthException(Kind kind, const QString& message, int code = 0) : Failure(message, code), kind_(kind) {}
  AuthException(Kind kind, const QString& message, const Failure& call) : Failure(message, call), kind_(kind) {}

  Kind kind() const { return kind_; }

  // The kind of an auth failure, or none for any other failure.
  static std::optional<Kind> kindOf(const Failure& failure);
  static bool isAuthException(const Failure& failure) { return failure.is<AuthException>(); }

 private:
  Kind kind_;
};

class PasswordChangeRequiredException final : public AuthException {
 public:
  PasswordChangeRequiredException()
      : AuthException(Kind::PasswordChangeRequired, QStringLiteral("Debes crear una contraseña nueva para continuar.")) {}
};

// The local database still holds unsent records of another organisation.
class LocalDataPendingException final : public AuthException {
 public:
  explicit LocalDataPendingException(qint64 count);
  static QString messageFor(qint64 count);
};

}  // namespace morvia
