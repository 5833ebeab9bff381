#pragma once
// Refusals of the promotion service, each with the message the screens show unchanged.
// Told apart by type (a Failure keeps the thrown object across copies).
#include "core/providers/failure.h"

#include <QtCore/QString>

namespace morvia {

class PromotionException : public Failure {
 public:
  using Failure::Failure;
  static bool isPromotionException(const Failure& failure) { return failure.is<PromotionException>(); }
};

class PromotionUnavailableException final : public PromotionException {
 public:
  PromotionUnavailableException();
};

class PromotionTimeoutException final : public PromotionException {
 public:
  PromotionTimeoutException();
};

// The server refused the promotion (status 3): its message, or "Promoción inválida.".
class PromotionInvalidException final : public PromotionException {
 public:
  explicit PromotionInvalidException(const QString& serverMessage);
};

// Any other status: the server's message, or "Error desconocido.".
class UnknownPromotionException final : public PromotionException {
 public:
  UnknownPromotionException(const QString& serverMessage, int code);
};

// Throws the exception of a failed call's gRPC status.
[[noreturn]] void throwPromotionFailureFor(const Failure& grpcFailure);

}  // namespace morvia
