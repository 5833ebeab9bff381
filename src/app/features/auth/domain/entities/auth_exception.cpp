/*
 * Reads the kind back from a general Failure and words the refusal to change organisation. Other
 * failures have no kind and give an empty optional.
 */
#include "features/auth/domain/entities/auth_exception.h"

namespace morvia {

std::optional<AuthException::Kind> AuthException::kindOf(const Failure& failure) {
  if (const auto* auth = failure.as<AuthException>()) return auth->kind();
  return std::nullopt;
}

LocalDataPendingException::LocalDataPendingException(qint64 count)
    : AuthException(Kind::LocalDataPending, messageFor(count)) {}

// Static, so the constructor can call it for the base class before the object itself exists.
QString LocalDataPendingException::messageFor(qint64 count) {
  return QStringLiteral("Este equipo tiene ") + QString::number(count) +
         QStringLiteral(" registros (ventas, turnos o documentos) de otra organización sin enviar al servidor. "
                        "Ingresa con la cuenta anterior y espera a que se sincronicen antes de cambiar de organización.");
}

}  // namespace morvia
