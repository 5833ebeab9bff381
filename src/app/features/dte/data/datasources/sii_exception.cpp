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
  throwStatusAs<SiiUnavailableException, SiiTimeoutException, UnknownSiiException>(failure);
}

}  // namespace morvia
