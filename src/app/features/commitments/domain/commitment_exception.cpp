/*
 * Pairs the commitment texts with the shared call-failure handling, which does the throwing. The
 * empty alreadyExists text leaves a conflict to the server's own message.
 */
#include "features/commitments/domain/commitment_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

void throwCommitmentFailure(const Failure& grpcFailure) {
  const CallFailureTexts texts{
      .unavailable = FailureText::fixed(QStringLiteral("Sin conexión: los compromisos se consultan en el servidor.")),
      .notFound = FailureText::fixed(QStringLiteral("Compromiso no encontrado.")),
      .alreadyExists = {}};
  throwCallFailure<CommitmentException>(grpcFailure, texts);
}

}  // namespace morvia
