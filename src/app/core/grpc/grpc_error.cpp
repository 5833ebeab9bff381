#include "core/grpc/grpc_error.h"

namespace morvia {

namespace {
const QString kDetailPrefix = QStringLiteral("grpc-status ");

// What of a status message may reach the user: a time-out reads as the connection
// message (gRPC's own text is English), and a server's text is cut to its first
// characters, so a hostile or broken server cannot fill a screen or a log line.
QString shownMessage(int statusCode, const QString& statusMessage) {
  if (statusCode == grpc_status::kDeadlineExceeded) return GrpcError::timeoutMessage();
  return GrpcError::clippedServerText(statusMessage);
}
}  // namespace

GrpcError::GrpcError(int statusCode, const QString& statusMessage, const QString& path)
    : Failure(shownMessage(statusCode, statusMessage), statusCode,
              kDetailPrefix + QString::number(statusCode) + QStringLiteral(" en ") + path) {}

QString GrpcError::timeoutMessage() { return QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo."); }

QString GrpcError::clippedServerText(const QString& text) {
  if (text.size() <= kMaxServerTextChars) return text;
  qsizetype cut = kMaxServerTextChars;
  if (text.at(cut - 1).isHighSurrogate()) --cut;  // never split a character in two
  return text.left(cut) + QChar(0x2026);
}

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
