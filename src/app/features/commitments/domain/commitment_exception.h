#pragma once
// Refusals of the commitment service, each with the Spanish text the screens show
// unchanged. Their kind is the call's (failure.callFailure()): the calendar and the
// payables draw an unavailable server as a crossed cloud.
#include "core/providers/failure.h"

namespace morvia {

class CommitmentException : public Failure {
 public:
  using Failure::Failure;
};

// Throws a failed call as a CommitmentException: 5 "Compromiso no
// encontrado.", 14 "Sin conexión: los compromisos se consultan en el servidor.", 4 the
// common time-out text, any other status (a conflict too) the server's message or
// "Error desconocido (<code>)".
[[noreturn]] void throwCommitmentFailure(const Failure& grpcFailure);

}  // namespace morvia
