#include "features/customers/data/customer_exception.h"

namespace morvia {

void throwCustomerFailureFor(const Failure& f) {
  const QString message = callFailureText(f, {.notFound = FailureText::fixed(QStringLiteral("Cliente no encontrado."))});
  switch (f.code()) {
    case grpc_status::kDeadlineExceeded: throw CustomerTimeoutException(message, f);
    case grpc_status::kNotFound: throw CustomerNotFoundException(message, f);
    case grpc_status::kAlreadyExists: throw CustomerConflictException(message, f);
    case grpc_status::kUnavailable: throw CustomerUnavailableException(message, f);
    default: throw UnknownCustomerException(message, f);
  }
}

}  // namespace morvia
