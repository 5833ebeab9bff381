#include "core/grpc/grpc_error.h"

namespace morvia {

namespace {
const QString kDetailPrefix = QStringLiteral("grpc-status ");
}

GrpcError::GrpcError(int statusCode, const QString& statusMessage, const QString& path)
    : Failure(statusMessage, statusCode, kDetailPrefix + QString::number(statusCode) + QStringLiteral(" en ") + path) {}

std::optional<QString> GrpcError::statusMessage() const {
  if (message().isEmpty()) return std::nullopt;
  return message();
}

bool GrpcError::isGrpcFailure(const Failure& failure) { return failure.detail().startsWith(kDetailPrefix); }

std::optional<Failure> GrpcError::fromException(std::exception_ptr error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const Failure& f) {
    if (isGrpcFailure(f)) return f;
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace morvia
