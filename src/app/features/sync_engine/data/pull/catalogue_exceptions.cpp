#include "features/sync_engine/data/pull/catalogue_exceptions.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

BrandException brandFailureFor(const Failure& f) {
  // A brand's conflict names the cause; it has no not-found text of its own.
  if (f.code() == grpc_status::kAlreadyExists)
    return BrandException(QStringLiteral("Ya existe una marca con ese nombre."), f.code());
  return BrandException(grpcStatusMessage(f), f.code());
}

ProductException productFailureFor(const Failure& f) {
  return ProductException(grpcStatusMessage(f, QStringLiteral("Producto no encontrado.")), f.code());
}

ServiceException serviceFailureFor(const Failure& f) {
  return ServiceException(grpcStatusMessage(f, QStringLiteral("Servicio no encontrado.")), f.code());
}

}  // namespace morvia
