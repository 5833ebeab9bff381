#pragma once
// The refusals of the stock service. Each carries the Spanish message the screens show
// unchanged and is told apart by type: a Failure keeps the thrown object across copies,
// so `failure.is<StockNotFoundException>()` holds on the UI thread as well (the product
// stock tab reads it as "this store has no stock row for the product").
#include "core/providers/failure.h"

namespace morvia {

class StockException : public Failure {
 public:
  using Failure::Failure;
};

class StockNotFoundException final : public StockException {
 public:
  using StockException::StockException;
};
class StockCountBlockedException final : public StockException {
 public:
  using StockException::StockException;
};
class UnknownStockException final : public StockException {
 public:
  using StockException::StockException;
};

// Throws a failed call as its stock exception: 5 a StockNotFoundException "El producto no
// tiene inventario en esta tienda." (for any missing thing), 9 a StockCountBlockedException
// with the server's message or "La operación no se puede hacer en este estado.", any other
// an UnknownStockException in the common words (its kind in failure.callFailure()).
[[noreturn]] void throwStockFailure(const Failure& grpcFailure);

}  // namespace morvia
