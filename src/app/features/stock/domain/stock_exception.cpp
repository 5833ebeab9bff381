/*
 * Turns a failed stock call into a thrown exception: the table of texts gives the message and the
 * kind of failure gives the type.
 */
#include "features/stock/domain/stock_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

void throwStockFailure(const Failure& f) {
  const CallFailureTexts texts{
      .notFound = FailureText::fixed(QStringLiteral("El producto no tiene inventario en esta tienda.")),
      .alreadyExists = FailureText::serverOr(),
      .failedPrecondition = FailureText::serverOr(QStringLiteral("La operación no se puede hacer en este estado.")),
  };
  const QString message = callFailureText(f, texts);
  // A catch of StockException takes this one too, so a handler for the narrower type must come
  // first.
  if (f.callFailure() == CallFailure::NotFound) throw StockNotFoundException(message, f);
  throw StockException(message, f);
}

}  // namespace morvia
