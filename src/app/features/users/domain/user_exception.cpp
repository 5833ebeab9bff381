#include "features/users/domain/user_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

namespace {

const CallFailureTexts& userTexts() {
  static const CallFailureTexts texts = [] {
    const auto refused = FailureText::serverOr(QStringLiteral("No se pudo completar la operación."));
    CallFailureTexts t;
    t.notFound = FailureText::fixed(QStringLiteral("Usuario no encontrado."));
    t.invalidArgument = refused;
    t.failedPrecondition = refused;
    t.permissionDenied = refused;
    t.resourceExhausted = refused;
    return t;
  }();
  return texts;
}

}  // namespace

void throwUserFailure(const Failure& call) {
  QString text = callFailureText(call, userTexts());
  if (call.callFailure() == CallFailure::Timeout) {
    // A time-out has no text of its own here: the server's words, or the code. A gRPC
    // status keeps none for a time-out (its message is the common one), so a call that
    // timed out shows the code; the kind is read from the failure's type, not its text.
    const QString said = call.is<GrpcError>() ? QString() : call.message();
    text = said.isEmpty() ? QStringLiteral("Error desconocido (%1)").arg(call.code()) : said;
  }
  throw UserException(text, call);
}

void throwPasswordResetFailure(const Failure& call) {
  if (call.callFailure() == CallFailure::Unavailable) {
    const auto* status = call.as<GrpcError>();
    const QString said = status ? status->statusMessage().value_or(QString()) : QString();
    if (said.contains(QStringLiteral("correo"))) throw UserException(said, call);
  }
  throwUserFailure(call);
}

}  // namespace morvia
