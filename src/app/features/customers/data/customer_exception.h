#pragma once
// Refusals of the customer service, each with the message the screens show unchanged.
// Told apart by type (a Failure keeps the thrown object across copies).
#include "core/grpc/grpc_error.h"
#include "core/providers/failure.h"

#include <QtCore/QFuture>

namespace morvia {

class CustomerException : public Failure {
 public:
  using Failure::Failure;
};

// Status 4.
class CustomerTimeoutException final : public CustomerException {
 public:
  using CustomerException::CustomerException;
};
// Status 5: "Cliente no encontrado.".
class CustomerNotFoundException final : public CustomerException {
 public:
  using CustomerException::CustomerException;
};
// Status 6: the server's message, or "Conflicto al guardar.".
class CustomerConflictException final : public CustomerException {
 public:
  using CustomerException::CustomerException;
};
// Status 14.
class CustomerUnavailableException final : public CustomerException {
 public:
  using CustomerException::CustomerException;
};
// Any other status: the server's message, or "Error desconocido (<code>)".
class UnknownCustomerException final : public CustomerException {
 public:
  using CustomerException::CustomerException;
};

// Throws the customer exception of a failed call's gRPC status.
[[noreturn]] void throwCustomerFailureFor(const Failure& grpcFailure);

// The call's future with its gRPC failure turned into the customer exception of its
// status; any other failure goes on as it came.
template <class T>
[[nodiscard]] QFuture<T> withCustomerFailures(QFuture<T> call) {
  return call.onFailed([](const Failure& failure) -> T {
    if (!GrpcError::isGrpcFailure(failure)) throw;
    throwCustomerFailureFor(failure);
  });
}

}  // namespace morvia
