#pragma once
#include "core/providers/failure.h"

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
// status code and whose message() is the server's status message (at most its first
// kMaxServerTextChars characters; for a time-out, timeoutMessage()); the detail names the
// status and the path for the log and is never shown. Callers find it by type
// (failure.is<GrpcError>()), also after it has travelled as a copied Failure.
class GrpcError : public Failure {
 public:
  // How much of a server's text is ever shown or kept.
  static constexpr qsizetype kMaxServerTextChars = 300;

  GrpcError(int statusCode, const QString& statusMessage, const QString& path);

  // "La solicitud tardó demasiado. Intenta de nuevo."
  static QString timeoutMessage();
  // The first kMaxServerTextChars characters of `text`, with "…" when cut.
  static QString clippedServerText(const QString& text);

  int statusCode() const { return code(); }
  // gRPC C++ cannot tell an empty status message from a missing one; both read as none.
  std::optional<QString> statusMessage() const;

  // Whether a failure (possibly copied out of a GrpcError) came from a gRPC status.
  static bool isGrpcFailure(const Failure& failure) { return failure.is<GrpcError>(); }
  // The gRPC failure held by `error`, if it holds one.
  static std::optional<Failure> fromException(std::exception_ptr error);
};

// The Spanish message every client shows for a gRPC status: 4 "La solicitud tardó
// demasiado. Intenta de nuevo.", 5 the feature's not-found text (when it has one), 6 the
// server's message or "Conflicto al guardar.", 14 "No se pudo conectar con el servidor.",
// any other the server's message or "Error desconocido (<code>)". A feature whose texts
// differ for a status handles that status before asking here.
QString grpcStatusMessage(int statusCode, const QString& serverMessage, const QString& notFoundText = {});
// The same for a failed call (its code() and message()).
QString grpcStatusMessage(const Failure& failure, const QString& notFoundText = {});

}  // namespace morvia
