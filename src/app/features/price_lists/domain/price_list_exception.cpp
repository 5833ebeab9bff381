/*
 * Turns a failed gRPC call into a PriceListException through throwCallFailure, with a fixed
 * Spanish text for a missing list and Spanish fallbacks where the server's message is preferred.
 */
#include "features/price_lists/domain/price_list_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

void throwPriceListFailure(const Failure& grpcFailure) {
  throwCallFailure<PriceListException>(
      grpcFailure, {.notFound = FailureText::fixed(QStringLiteral("La lista de precios ya no existe.")),
                    .alreadyExists = {},
                    .invalidArgument = FailureText::serverOr(QStringLiteral("Lista de precios inválida.")),
                    .other = FailureText::serverOr(QStringLiteral("Error desconocido."))});
}

}  // namespace morvia
