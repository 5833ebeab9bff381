#include "features/promotions/data/promotion_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

PromotionUnavailableException::PromotionUnavailableException()
    : PromotionException(QStringLiteral("No se pudo conectar con el servidor."), grpc_status::kUnavailable) {}

PromotionTimeoutException::PromotionTimeoutException()
    : PromotionException(QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo."),
                         grpc_status::kDeadlineExceeded) {}

PromotionInvalidException::PromotionInvalidException(const QString& serverMessage)
    : PromotionException(serverMessage.isEmpty() ? QStringLiteral("Promoción inválida.") : serverMessage,
                         grpc_status::kInvalidArgument) {}

UnknownPromotionException::UnknownPromotionException(const QString& serverMessage, int code)
    : PromotionException(serverMessage.isEmpty() ? QStringLiteral("Error desconocido.") : serverMessage, code) {}

void throwPromotionFailureFor(const Failure& grpcFailure) {
  const QString server = grpcFailure.message();
  switch (grpcFailure.code()) {
    case grpc_status::kUnavailable: throw PromotionUnavailableException();
    case grpc_status::kDeadlineExceeded: throw PromotionTimeoutException();
    case grpc_status::kInvalidArgument: throw PromotionInvalidException(server);
    default: throw UnknownPromotionException(server, grpcFailure.code());
  }
}

}  // namespace morvia
