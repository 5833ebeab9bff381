#pragma once
// Refusals of the promotion service, each with the message the screens show unchanged;
// the call's kind (callFailure()) tells them apart.
#include "core/providers/failure.h"

#include <QtCore/QString>

namespace morvia {

class PromotionException : public Failure {
 public:
  using Failure::Failure;
  static bool isPromotionException(const Failure& failure) { return failure.is<PromotionException>(); }
};

// Throws a failed call as a PromotionException: 14 and 4 as every feature words them,
// 3 the server's message or "Promoción inválida.", any other status the server's
// message or "Error desconocido.".
[[noreturn]] void throwPromotionFailureFor(const Failure& grpcFailure);

}  // namespace morvia
