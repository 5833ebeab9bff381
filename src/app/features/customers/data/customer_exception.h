#pragma once
// Refusals of the customer service, each with the message the screens show unchanged.
// Told apart from other failures by type, and from each other by the call's kind
// (failure.callFailure()).
#include "core/providers/failure.h"

namespace morvia {

class CustomerException : public Failure {
 public:
  using Failure::Failure;
};

// Throws a failed call as a CustomerException: 5 "Cliente no encontrado.", any other in
// the common words.
[[noreturn]] void throwCustomerFailureFor(const Failure& grpcFailure);

}  // namespace morvia
