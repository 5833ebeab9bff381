/*
 * Gives the not-found status its own Spanish text and leaves other statuses to throwCallFailure.
 */
#include "features/customers/data/customer_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

void throwCustomerFailureFor(const Failure& f) {
  throwCallFailure<CustomerException>(f, {.notFound = FailureText::fixed(QStringLiteral("Cliente no encontrado."))});
}

}  // namespace morvia
