#include "features/sync_engine/data/pull/catalogue_exceptions.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

CustomerException customerFailureFor(const Failure& f) {
  return CustomerException(grpcStatusMessage(f, QStringLiteral("Cliente no encontrado.")), f.code());
}

}  // namespace morvia
