#include "core/grpc/grpc_error.h"

namespace morvia {

namespace {
const QString kDetailPrefix = QStringLiteral("grpc-status ");

// Words of the gRPC runtime's own status texts ("received initial metadata size exceeds
// limit", "failed to connect to all addresses", "Stream removed", ...), in English and
// meant for developers. Our server writes its texts in Spanish.
bool isRuntimeText(const QString& text) {
  static const char* const kRuntimeWords[] = {
      "received", "exceed",    "larger than", "failed to", "stream",      "socket",    "metadata",
      "connection", "connect to", "http2",   "rst_stream", "protocol error", "endpoint",  "deadline",
      "cancelled", "too many",  "closed",     "unavailable", "internal error", "unknown error", "handshake",
      "method not found",
  };
  for (QChar c : text)
    if (c.unicode() > 0x7f) return false;  // accents and "ñ": a text written for people here
  const QString lower = text.toLower();
  for (const char* word : kRuntimeWords)
    if (lower.contains(QLatin1String(word))) return true;
  return false;
}

// The runtime's own words when an answer passes the channel's receive limit
// ("Received message larger than max (73400320 vs. 67108864)").
bool isOversizedAnswerStatus(int statusCode, const QString& statusMessage) {
  return statusCode == grpc_status::kResourceExhausted &&
         statusMessage.left(64).startsWith(QLatin1String("Received message larger than max"), Qt::CaseInsensitive);
}

// What of a status message may reach the user: a time-out reads as the connection
// message (gRPC's own text is English), a method the server does not know says so
// rather than a bare code, the runtime's own English texts give way to the caller's
// wording (the message is left empty; the detail keeps the code), and a server's text
// is cut to its first characters, so a hostile or broken server cannot fill a screen or
// a log line.
QString shownMessage(int statusCode, const QString& statusMessage) {
  if (statusCode == grpc_status::kDeadlineExceeded) return GrpcError::timeoutMessage();
  if (isOversizedAnswerStatus(statusCode, statusMessage)) return GrpcError::oversizedAnswerMessage();
  if (statusCode == grpc_status::kUnimplemented && statusMessage.isEmpty()) return GrpcError::unimplementedMessage();
  // Only the head is looked at: a 100 KB text is judged by what a person would read.
  const QString clipped = GrpcError::clippedServerText(statusMessage);
  if (isRuntimeText(statusMessage.left(GrpcError::kMaxServerTextChars))) {
    if (statusCode == grpc_status::kUnavailable) return GrpcError::unavailableMessage();
    if (statusCode == grpc_status::kUnimplemented) return GrpcError::unimplementedMessage();
    return QString();
  }
  return clipped;
}
}  // namespace

GrpcError::GrpcError(int statusCode, const QString& statusMessage, const QString& path)
    : Failure(shownMessage(statusCode, statusMessage), statusCode,
              kDetailPrefix + QString::number(statusCode) + QStringLiteral(" en ") + path,
              isOversizedAnswerStatus(statusCode, statusMessage) ? CallFailure::Other : kindOf(statusCode)) {}

QString GrpcError::oversizedAnswerMessage() { return QStringLiteral("La respuesta del servidor es demasiado grande."); }

bool GrpcError::isOversizedAnswer(const Failure& failure) {
  return isGrpcFailure(failure) && failure.code() == grpc_status::kResourceExhausted &&
         failure.callFailure() == CallFailure::Other;
}

QString GrpcError::timeoutMessage() { return QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo."); }

QString GrpcError::unavailableMessage() { return QStringLiteral("No se pudo conectar con el servidor."); }

QString GrpcError::unimplementedMessage() {
  return QStringLiteral("El servidor todavía no ofrece esta función. Actualiza el servidor o consulta a soporte.");
}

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

CallFailure GrpcError::kindOf(int statusCode) {
  switch (statusCode) {
    case grpc_status::kUnavailable: return CallFailure::Unavailable;
    case grpc_status::kDeadlineExceeded: return CallFailure::Timeout;
    case grpc_status::kNotFound: return CallFailure::NotFound;
    case grpc_status::kAlreadyExists: return CallFailure::AlreadyExists;
    case grpc_status::kInvalidArgument: return CallFailure::InvalidArgument;
    case grpc_status::kFailedPrecondition: return CallFailure::FailedPrecondition;
    case grpc_status::kPermissionDenied: return CallFailure::PermissionDenied;
    case grpc_status::kResourceExhausted: return CallFailure::ResourceExhausted;
    case grpc_status::kUnauthenticated: return CallFailure::Unauthenticated;
    default: return CallFailure::Other;
  }
}

QString FailureText::wordingOf(const Failure& failure) const {
  if (mode_ == Mode::Fixed) return text_;
  if (!failure.message().isEmpty()) return failure.message();
  if (!text_.isEmpty()) return text_;
  return QStringLiteral("Error desconocido (") + QString::number(failure.code()) + QLatin1Char(')');
}

QString callFailureText(const Failure& failure, const CallFailureTexts& texts) {
  const FailureText* text = nullptr;
  switch (failure.callFailure()) {
    case CallFailure::None: return failure.message();
    case CallFailure::Unavailable: text = &texts.unavailable; break;
    case CallFailure::Timeout: text = &texts.timeout; break;
    case CallFailure::NotFound: text = &texts.notFound; break;
    case CallFailure::AlreadyExists: text = &texts.alreadyExists; break;
    case CallFailure::InvalidArgument: text = &texts.invalidArgument; break;
    case CallFailure::FailedPrecondition: text = &texts.failedPrecondition; break;
    case CallFailure::PermissionDenied: text = &texts.permissionDenied; break;
    case CallFailure::ResourceExhausted: text = &texts.resourceExhausted; break;
    case CallFailure::Unauthenticated: text = &texts.unauthenticated; break;
    case CallFailure::Other: break;
  }
  if (!text || !text->isSet()) text = texts.other.isSet() ? &texts.other : nullptr;
  return text ? text->wordingOf(failure) : FailureText::serverOr().wordingOf(failure);
}

}  // namespace morvia
