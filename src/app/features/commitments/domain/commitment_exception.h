#pragma once
// Refusals of the commitment service, each with the Spanish text the screens show
// unchanged. The offline kind is told apart by its class (the calendar and the payables
// draw it as a crossed cloud).
#include "core/providers/failure.h"

namespace morvia {

class CommitmentException : public Failure {
 public:
  using Failure::Failure;
};
class CommitmentNotFoundException : public CommitmentException {
 public:
  using CommitmentException::CommitmentException;
};
class CommitmentOfflineException : public CommitmentException {
 public:
  using CommitmentException::CommitmentException;
};
class CommitmentTimeoutException : public CommitmentException {
 public:
  using CommitmentException::CommitmentException;
};
class UnknownCommitmentException : public CommitmentException {
 public:
  using CommitmentException::CommitmentException;
};

// Throws a failed call as the commitment exception of its status: 5 "Compromiso no
// encontrado.", 14 "Sin conexión: los compromisos se consultan en el servidor.", 4 the
// common time-out text, any other status (a conflict too) the server's message or
// "Error desconocido (<code>)".
[[noreturn]] void throwCommitmentFailure(const Failure& grpcFailure);

}  // namespace morvia
