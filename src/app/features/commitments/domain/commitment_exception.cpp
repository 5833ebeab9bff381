#include "features/commitments/domain/commitment_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

void throwCommitmentFailure(const Failure& grpcFailure) {
  const CallFailureTexts texts{
      .unavailable = FailureText::fixed(QStringLiteral("Sin conexión: los compromisos se consultan en el servidor.")),
      .notFound = FailureText::fixed(QStringLiteral("Compromiso no encontrado.")),
      .alreadyExists = {}};
  const QString message = callFailureText(grpcFailure, texts);
  switch (grpcFailure.callFailure()) {
    case CallFailure::NotFound: throw CommitmentNotFoundException(message, grpcFailure);
    case CallFailure::Unavailable: throw CommitmentOfflineException(message, grpcFailure);
    case CallFailure::Timeout: throw CommitmentTimeoutException(message, grpcFailure);
    default: throw UnknownCommitmentException(message, grpcFailure);
  }
}

}  // namespace morvia
