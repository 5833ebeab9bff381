#pragma once
// The failures of the user service, one kind per way a call can be refused, each with
// the Spanish message the screens show.
#include "core/providers/failure.h"

namespace morvia {

class UserException : public Failure {
 public:
  using Failure::Failure;
};
// A request the server refused as invalid (3, 7, 8, 9), or a password reset whose mail
// could not be sent: the server's message.
class UserOtpException : public UserException {
 public:
  using UserException::UserException;
};
class UnknownUserException : public UserException {
 public:
  using UserException::UserException;
};

// The failed call `call` as a UserOtpException (a refusal) or an UnknownUserException
// (any other; its kind in failure.callFailure()): 5 "Usuario no
// encontrado."; 6 the server's message or "Conflicto al guardar."; 14 "No se pudo
// conectar con el servidor."; 3, 7, 8 and 9 the server's message or "No se pudo
// completar la operación."; any other, 4 included, the server's message or "Error
// desconocido (<code>)".
[[noreturn]] void throwUserFailure(const Failure& call);
// The same for a password reset, where an unavailable status whose message speaks of
// the mail ("correo") gives that message.
[[noreturn]] void throwPasswordResetFailure(const Failure& call);

}  // namespace morvia
