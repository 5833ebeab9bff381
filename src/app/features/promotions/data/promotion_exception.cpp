/*
 * Rethrows a failed promotion call as a PromotionException worded by its status; the empty
 * alreadyExists leaves that status to the wording of `other`.
 */
#include "features/promotions/data/promotion_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

void throwPromotionFailureFor(const Failure& grpcFailure) {
  throwCallFailure<PromotionException>(
      grpcFailure, {.alreadyExists = {},
                    .invalidArgument = FailureText::serverOr(QStringLiteral("Promoción inválida.")),
                    .other = FailureText::serverOr(QStringLiteral("Error desconocido."))});
}

}  // namespace morvia
