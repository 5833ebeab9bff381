#pragma once
// The failures of the tax-authority service, each with the Spanish text screens show.
// All share SiiException; callers that only need the text test for the base.
#include "core/providers/failure.h"

namespace morvia {

class SiiException : public Failure {
 public:
  explicit SiiException(const QString& message, int status) : Failure(message, status) {}
};

// Status 14.
class SiiUnavailableException : public SiiException {
 public:
  SiiUnavailableException();
};

// Status 4.
class SiiTimeoutException : public SiiException {
 public:
  SiiTimeoutException();
};

// Status 8, only when leasing folios.
class SiiFoliosExhaustedException : public SiiException {
 public:
  SiiFoliosExhaustedException();
};

// Status 7, only when asking for the signing material.
class SiiDeviceNotAllowedException : public SiiException {
 public:
  SiiDeviceNotAllowedException();
};

// Any other status: the server's text, or "Error desconocido (<status>)".
class UnknownSiiException : public SiiException {
 public:
  UnknownSiiException(const QString& message, int status) : SiiException(message, status) {}
};

// Throws the failure of a call as its kind; failures that are not gRPC statuses are
// thrown unchanged.
[[noreturn]] void throwSiiFailure(const Failure& failure);

}  // namespace morvia
