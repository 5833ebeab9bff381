#include "features/customers/data/customer_exception.h"

namespace morvia {

void throwCustomerFailureFor(const Failure& f) {
  const QString message = grpcStatusMessage(f, QStringLiteral("Cliente no encontrado."));
  switch (f.code()) {
    case grpc_status::kDeadlineExceeded: throw CustomerTimeoutException(message, f.code());
    case grpc_status::kNotFound: throw CustomerNotFoundException(message, f.code());
    case grpc_status::kAlreadyExists: throw CustomerConflictException(message, f.code());
    case grpc_status::kUnavailable: throw CustomerUnavailableException(message, f.code());
    default: throw UnknownCustomerException(message, f.code());
  }
}

}  // namespace morvia
