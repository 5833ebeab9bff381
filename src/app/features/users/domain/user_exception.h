#pragma once
// The failures of the user service: one type, with the Spanish message the screens
// show; how a call failed is its callFailure() (a refusal, not found, a time-out, ...).
#include "core/providers/failure.h"

namespace morvia {

class UserException : public Failure {
 public:
  using Failure::Failure;
};

// The failed call `call` as a UserException: 5 "Usuario no encontrado."; 6 the server's
// message or "Conflicto al guardar."; 14 "No se pudo conectar con el servidor."; 3, 7, 8
// and 9 the server's message or "No se pudo completar la operación."; any other, 4
// included, the server's message or "Error desconocido (<code>)".
[[noreturn]] void throwUserFailure(const Failure& call);
// The same for a password reset, where an unavailable status whose message speaks of
// the mail ("correo", the server's own report that the mail could not be sent) gives
// that message.
[[noreturn]] void throwPasswordResetFailure(const Failure& call);

}  // namespace morvia
