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
// kMaxServerTextChars characters; for a time-out, timeoutMessage()), so callers map it
// after it has travelled as a plain Failure; the detail names the status and the path
// and is never shown.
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
  static bool isGrpcFailure(const Failure& failure);
  // The gRPC failure held by `error`, if it holds one.
  static std::optional<Failure> fromException(std::exception_ptr error);
};

}  // namespace morvia
