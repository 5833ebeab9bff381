#pragma once
// The failures of the tax-authority service, each with the Spanish text screens show.
// All share SiiException; callers that only need the text test for the base.
#include "core/grpc/grpc_error.h"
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

// Throws a gRPC failure as the kind a data source gives each status: 14 Unavailable,
// 4 Timeout, any other Unknown with the server's text or "Error desconocido (<status>)".
// Failures that are not gRPC statuses are thrown unchanged.
template <class Unavailable, class Timeout, class Unknown>
[[noreturn]] void throwStatusAs(const Failure& failure) {
  if (!GrpcError::isGrpcFailure(failure)) throw failure;
  const int status = failure.code();
  if (status == grpc_status::kUnavailable) throw Unavailable();
  if (status == grpc_status::kDeadlineExceeded) throw Timeout();
  const auto* grpc = failure.as<GrpcError>();
  const std::optional<QString> text = grpc ? grpc->statusMessage() : std::nullopt;
  throw Unknown(text ? *text : QStringLiteral("Error desconocido (%1)").arg(status), status);
}

// Throws the failure of a call as its kind; failures that are not gRPC statuses are
// thrown unchanged.
[[noreturn]] void throwSiiFailure(const Failure& failure);

}  // namespace morvia
