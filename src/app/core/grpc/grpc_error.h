#pragma once
#include "core/providers/failure.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <exception>
#include <optional>

namespace morvia {

// gRPC status codes the callers tell apart (the numbers travel in Failure::code()).
namespace grpc_status {
inline constexpr int kOk = 0;
inline constexpr int kCancelled = 1;
inline constexpr int kUnknown = 2;
inline constexpr int kInvalidArgument = 3;
inline constexpr int kDeadlineExceeded = 4;
inline constexpr int kNotFound = 5;
inline constexpr int kAlreadyExists = 6;
inline constexpr int kPermissionDenied = 7;
inline constexpr int kResourceExhausted = 8;
inline constexpr int kFailedPrecondition = 9;
inline constexpr int kUnimplemented = 12;
inline constexpr int kInternal = 13;
inline constexpr int kUnavailable = 14;
inline constexpr int kUnauthenticated = 16;
}  // namespace grpc_status

// A call that ended with a status other than OK. It is a Failure whose code() is the
// status code, whose callFailure() is the kind of that status and whose message() is the
// server's status message (at most its first kMaxServerTextChars characters; for a
// time-out, timeoutMessage(); for a method the server lacks, sent without a text,
// unimplementedMessage()); the detail names the status and the path for the log and
// is never shown. Callers find it by type (failure.is<GrpcError>()), also after it has
// travelled as a copied Failure.
class GrpcError : public Failure {
 public:
  // How much of a server's text is ever shown or kept.
  static constexpr qsizetype kMaxServerTextChars = 300;

  GrpcError(int statusCode, const QString& statusMessage, const QString& path);

  // "La solicitud tardó demasiado. Intenta de nuevo."
  static QString timeoutMessage();
  // "No se pudo conectar con el servidor."
  static QString unavailableMessage();
  // That the server does not offer the call yet (an older server), and what to do.
  static QString unimplementedMessage();
  // The first kMaxServerTextChars characters of `text`, with "…" when cut.
  static QString clippedServerText(const QString& text);
  // The kind of a status code.
  static CallFailure kindOf(int statusCode);
  // "La respuesta del servidor es demasiado grande."
  static QString oversizedAnswerMessage();
  // Whether the call failed because its answer passed the channel's size limit (the
  // runtime's status 8, not the server's "resource exhausted"): its kind is Other, so no
  // feature reads it as, say, no folios left.
  static bool isOversizedAnswer(const Failure& failure);

  int statusCode() const { return code(); }
  // gRPC C++ cannot tell an empty status message from a missing one; both read as none.
  std::optional<QString> statusMessage() const;

  // Whether a failure (possibly copied out of a GrpcError) came from a gRPC status.
  static bool isGrpcFailure(const Failure& failure) { return failure.is<GrpcError>(); }
  // The gRPC failure held by `error`, if it holds one.
  static std::optional<Failure> fromException(std::exception_ptr error);
};

// How a feature words one kind of failed call.
class FailureText {
 public:
  // Worded as any other failure (the feature's `other` text).
  FailureText() = default;
  // Always `text`.
  static FailureText fixed(QString text) { return FailureText(Mode::Fixed, std::move(text)); }
  // The server's message, or `fallback` when it sent none ("Error desconocido (<code>)"
  // when the fallback is empty too).
  static FailureText serverOr(QString fallback = {}) { return FailureText(Mode::ServerOr, std::move(fallback)); }

  bool isSet() const { return mode_ != Mode::AsOther; }
  QString wordingOf(const Failure& failure) const;

 private:
  enum class Mode { AsOther, Fixed, ServerOr };
  FailureText(Mode mode, QString text) : mode_(mode), text_(std::move(text)) {}
  Mode mode_ = Mode::AsOther;
  QString text_;
};

// A feature's texts for its failed calls, one per kind. The defaults are the common
// ones: a time-out "La solicitud tardó demasiado. Intenta de nuevo.", no connection "No se
// pudo conectar con el servidor.", a conflict the server's message or "Conflicto al
// guardar.", anything else the server's message or "Error desconocido (<code>)". A
// feature names only what it words otherwise, in this order:
//   CallFailureTexts{.notFound = FailureText::fixed(QStringLiteral("Producto no encontrado."))}
struct CallFailureTexts {
  FailureText unavailable = FailureText::fixed(GrpcError::unavailableMessage());
  FailureText timeout = FailureText::fixed(GrpcError::timeoutMessage());
  FailureText notFound{};
  FailureText alreadyExists = FailureText::serverOr(QStringLiteral("Conflicto al guardar."));
  FailureText invalidArgument{};
  FailureText failedPrecondition{};
  FailureText permissionDenied{};
  FailureText resourceExhausted{};
  FailureText unauthenticated{};
  FailureText other = FailureText::serverOr();
};

// The one mapping of a failed call to a feature's words: the text `texts` gives its kind.
// A failure that is not a failed call keeps its own message.
QString callFailureText(const Failure& failure, const CallFailureTexts& texts = {});

// Throws a failed call as the feature's exception E, worded by `texts`; E keeps the
// call's kind, code and detail (E is constructible from a message and the call's failure).
template <class E>
[[noreturn]] void throwCallFailure(const Failure& failure, const CallFailureTexts& texts = {}) {
  throw E(callFailureText(failure, texts), failure);
}

}  // namespace morvia
