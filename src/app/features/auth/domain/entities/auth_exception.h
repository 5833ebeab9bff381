#pragma once
#include "core/providers/failure.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

// The failures of sign-in and of the password calls. Each carries the one message shown
// to the user and its kind; a Failure keeps the thrown object, so kindOf reads the kind
// back by type after any copy made on the way to the UI thread. A refused call keeps how
// it failed (callFailure(): a time-out, no connection, ...).
class AuthException : public Failure {
 public:
  enum class Kind {
    OrganizationSuspended,
    InvalidCredentials,
    Unknown,  // no meaning of its own to sign-in; callFailure() tells how a call failed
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

class OrganizationSuspendedException final : public AuthException {
 public:
  explicit OrganizationSuspendedException(const Failure& call)
      : AuthException(Kind::OrganizationSuspended,
                      QStringLiteral("La cuenta de tu organización está suspendida. Contacta a soporte para reactivarla."),
                      call) {}
};

class InvalidCredentialsException final : public AuthException {
 public:
  explicit InvalidCredentialsException(const Failure& call)
      : AuthException(Kind::InvalidCredentials, QStringLiteral("Usuario o contraseña incorrectos."), call) {}
};

// Any other refusal, worded as every feature words it: a time-out, no connection, or the
// server's message, or "Error desconocido (<code>)".
class UnknownAuthException final : public AuthException {
 public:
  UnknownAuthException(const QString& message, int code) : AuthException(Kind::Unknown, message, code) {}
  UnknownAuthException(const QString& message, const Failure& call) : AuthException(Kind::Unknown, message, call) {}
};

class PasswordChangeRequiredException final : public AuthException {
 public:
  PasswordChangeRequiredException()
      : AuthException(Kind::PasswordChangeRequired, QStringLiteral("Debes crear una contraseña nueva para continuar.")) {}
};

class PasswordResetException final : public AuthException {
 public:
  PasswordResetException(const QString& message, const Failure& call) : AuthException(Kind::PasswordReset, message, call) {}
};

// The local database still holds unsent records of another organisation.
class LocalDataPendingException final : public AuthException {
 public:
  explicit LocalDataPendingException(qint64 count);
  static QString messageFor(qint64 count);
};

}  // namespace morvia
