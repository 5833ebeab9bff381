/*
 * Translates a failed call into the sale's own exceptions and tells afterwards whether such a
 * failure means the server was out of reach. The three kinds worded as unreachable when throwing
 * are the same three that the test accepts, so they have to change together.
 */
#include "features/pos/domain/sale_exceptions.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

bool SaleException::isUnreachable(const Failure& failure) {
  const CallFailure kind = failure.callFailure();
  return failure.is<SaleException>() &&
         (kind == CallFailure::Timeout || kind == CallFailure::Unavailable || kind == CallFailure::Unauthenticated);
}

SaleConflictException::SaleConflictException(const Failure& call)
    : SaleException(QStringLiteral("Esta venta ya fue registrada."), call) {}

void throwSaleFailure(const Failure& grpcFailure) {
  if (grpcFailure.callFailure() == CallFailure::AlreadyExists) throw SaleConflictException(grpcFailure);
  const auto unreachable = FailureText::fixed(GrpcError::unavailableMessage());
  throwCallFailure<SaleException>(grpcFailure,
                                  {.unavailable = unreachable, .timeout = unreachable, .unauthenticated = unreachable});
}

}  // namespace morvia
