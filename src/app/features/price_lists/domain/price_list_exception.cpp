#include "features/price_lists/domain/price_list_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

void throwPriceListFailure(int statusCode, const std::optional<QString>& serverMessage) {
  switch (statusCode) {
    case grpc_status::kInvalidArgument:
      throw PriceListInvalidException(serverMessage.value_or(QStringLiteral("Lista de precios inválida.")), statusCode);
    case grpc_status::kDeadlineExceeded:
      throw PriceListTimeoutException(GrpcError::timeoutMessage(), statusCode);
    case grpc_status::kNotFound:
      throw PriceListInvalidException(QStringLiteral("La lista de precios ya no existe."), statusCode);
    case grpc_status::kUnavailable:
      throw PriceListUnavailableException(QStringLiteral("No se pudo conectar con el servidor."), statusCode);
    default:
      throw UnknownPriceListException(serverMessage.value_or(QStringLiteral("Error desconocido.")), statusCode);
  }
}

}  // namespace morvia
