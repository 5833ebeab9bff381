#include "features/auth/domain/entities/auth_exception.h"

#include <array>

namespace morvia {

namespace {

const QString kDetailPrefix = QStringLiteral("auth-exception ");

constexpr std::array<AuthException::Kind, 8> kKinds{
    AuthException::Kind::Timeout,          AuthException::Kind::OrganizationSuspended,
    AuthException::Kind::ServerUnavailable, AuthException::Kind::InvalidCredentials,
    AuthException::Kind::Unknown,          AuthException::Kind::PasswordChangeRequired,
    AuthException::Kind::PasswordReset,    AuthException::Kind::LocalDataPending,
};

QString kindName(AuthException::Kind kind) { return QString::number(static_cast<int>(kind)); }

}  // namespace

AuthException::AuthException(Kind kind, const QString& message, int code)
    : Failure(message, code, kDetailPrefix + kindName(kind)) {}

std::optional<AuthException::Kind> AuthException::kindOf(const Failure& failure) {
  if (!failure.detail().startsWith(kDetailPrefix)) return std::nullopt;
  const QString name = failure.detail().mid(kDetailPrefix.size());
  for (Kind kind : kKinds)
    if (kindName(kind) == name) return kind;
  return std::nullopt;
}

LocalDataPendingException::LocalDataPendingException(qint64 count)
    : AuthException(Kind::LocalDataPending, messageFor(count)) {}

QString LocalDataPendingException::messageFor(qint64 count) {
  return QStringLiteral("Este equipo tiene ") + QString::number(count) +
         QStringLiteral(" registros (ventas, turnos o documentos) de otra organización sin enviar al servidor. "
                        "Ingresa con la cuenta anterior y espera a que se sincronicen antes de cambiar de organización.");
}

}  // namespace morvia
