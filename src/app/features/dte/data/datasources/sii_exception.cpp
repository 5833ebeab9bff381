#include "features/dte/data/datasources/sii_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

SiiUnavailableException::SiiUnavailableException()
    : SiiException(QStringLiteral("No se pudo conectar con el servidor."), grpc_status::kUnavailable) {}

SiiTimeoutException::SiiTimeoutException()
    : SiiException(QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo."), grpc_status::kDeadlineExceeded) {}

SiiFoliosExhaustedException::SiiFoliosExhaustedException()
    : SiiException(QStringLiteral("No hay folios disponibles. Carga un nuevo CAF."), grpc_status::kResourceExhausted) {}

SiiDeviceNotAllowedException::SiiDeviceNotAllowedException()
    : SiiException(QStringLiteral("Este terminal no está autorizado para firmar documentos."),
                   grpc_status::kPermissionDenied) {}

void throwSiiFailure(const Failure& failure) {
  if (!GrpcError::isGrpcFailure(failure)) throw failure;
  const int status = failure.code();
  if (status == grpc_status::kUnavailable) throw SiiUnavailableException();
  if (status == grpc_status::kDeadlineExceeded) throw SiiTimeoutException();
  const auto* grpc = failure.as<GrpcError>();
  const std::optional<QString> text = grpc ? grpc->statusMessage() : std::nullopt;
  throw UnknownSiiException(text ? *text : QStringLiteral("Error desconocido (%1)").arg(status), status);
}

}  // namespace morvia
