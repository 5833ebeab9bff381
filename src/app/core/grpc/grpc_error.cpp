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

std::optional<Failure> GrpcError::fromException(std::exception_ptr error) {
  if (!error) return std::nullopt;
  const Failure failure = Failure::from(error);
  if (failure.is<GrpcError>()) return failure;
  return std::nullopt;
}

QString grpcStatusMessage(int statusCode, const QString& serverMessage, const QString& notFoundText) {
  const auto serverOr = [&](const QString& fallback) { return serverMessage.isEmpty() ? fallback : serverMessage; };
  switch (statusCode) {
    case grpc_status::kDeadlineExceeded:
      return QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo.");
    case grpc_status::kNotFound:
      if (!notFoundText.isEmpty()) return notFoundText;
      break;
    case grpc_status::kAlreadyExists:
      return serverOr(QStringLiteral("Conflicto al guardar."));
    case grpc_status::kUnavailable:
      return QStringLiteral("No se pudo conectar con el servidor.");
    default:
      break;
  }
  return serverOr(QStringLiteral("Error desconocido (") + QString::number(statusCode) + QLatin1Char(')'));
}

QString grpcStatusMessage(const Failure& failure, const QString& notFoundText) {
  return grpcStatusMessage(failure.code(), failure.message(), notFoundText);
}

}  // namespace morvia
