#pragma once
// The failures of the tax-authority service, each with the Spanish text screens show.
// All share SiiException; callers that only need the text test for the base, and the
// call's kind (a time-out, no connection, ...) is its callFailure().
#include "core/grpc/grpc_error.h"
#include "core/providers/failure.h"

namespace morvia {

class SiiException : public Failure {
 public:
  using Failure::Failure;
};

// Status 7, only when asking for the signing material.
class SiiDeviceNotAllowedException : public SiiException {
 public:
  explicit SiiDeviceNotAllowedException(const Failure& call);
};

// How the tax-authority and invoice calls word a refusal: 14 and 4 as every feature
// words them, any other status the server's text or "Error desconocido (<status>)".
inline CallFailureTexts siiCallTexts() { return {.alreadyExists = {}}; }

// Throws a failed call as a SiiException worded by siiCallTexts().
[[noreturn]] void throwSiiFailure(const Failure& grpcFailure);

}  // namespace morvia
