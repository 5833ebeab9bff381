#pragma once
#include "core/grpc/grpc_error.h"
#include "core/providers/failure.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

// The failures of sign-in and of the password calls. Each carries the one message shown
// to the user and its kind; a Failure keeps the thrown object, so kindOf reads the kind
// back by type after any copy made on the way to the UI thread.
class AuthException : public Failure {
 public:
  enum class Kind {
    Timeout,
    OrganizationSuspended,
    ServerUnavailable,
    InvalidCredentials,
    Unknown,
    PasswordChangeRequired,
    PasswordReset,
    LocalDataPending,
  };

  AuthException(Kind kind, const QString& message, int code = 0) : Failure(message, code), kind_(kind) {}

  Kind kind() const { return kind_; }

  // The kind of an auth failure, or none for any other failure.
  static std::optional<Kind> kindOf(const Failure& failure);
  static bool isAuthException(const Failure& failure) { return failure.is<AuthException>(); }

 private:
  Kind kind_;
};

class AuthTimeoutException final : public AuthException {
 public:
  AuthTimeoutException()
      : AuthException(Kind::Timeout, grpcStatusMessage(grpc_status::kDeadlineExceeded, {}), grpc_status::kDeadlineExceeded) {}
};

class OrganizationSuspendedException final : public AuthException {
 public:
  OrganizationSuspendedException()
      : AuthException(Kind::OrganizationSuspended,
                      QStringLiteral("La cuenta de tu organización está suspendida. Contacta a soporte para reactivarla."), 7) {}
};

class ServerUnavailableException final : public AuthException {
 public:
  ServerUnavailableException()
      : AuthException(Kind::ServerUnavailable, grpcStatusMessage(grpc_status::kUnavailable, {}), grpc_status::kUnavailable) {}
};

class InvalidCredentialsException final : public AuthException {
 public:
  InvalidCredentialsException()
      : AuthException(Kind::InvalidCredentials, QStringLiteral("Usuario o contraseña incorrectos."), 16) {}
};

// Any other refusal: the server's message, or "Error desconocido (<code>)".
class UnknownAuthException final : public AuthException {
 public:
  UnknownAuthException(const QString& message, int code) : AuthException(Kind::Unknown, message, code) {}
};

class PasswordChangeRequiredException final : public AuthException {
 public:
  PasswordChangeRequiredException()
      : AuthException(Kind::PasswordChangeRequired, QStringLiteral("Debes crear una contraseña nueva para continuar.")) {}
};

class PasswordResetException final : public AuthException {
 public:
  PasswordResetException(const QString& message, int code) : AuthException(Kind::PasswordReset, message, code) {}
};

// The local database still holds unsent records of another organisation.
class LocalDataPendingException final : public AuthException {
 public:
  explicit LocalDataPendingException(qint64 count);
  static QString messageFor(qint64 count);
};

}  // namespace morvia
