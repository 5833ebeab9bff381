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

// The one refusal a screen reads for a meaning of its own: the store has no stock row
// for the product (the product stock tab shows it empty, not failed). Every other
// refusal is a StockException whose kind is its callFailure().
class StockNotFoundException final : public StockException {
 public:
  using StockException::StockException;
};

// Throws a failed call as its stock exception: 5 a StockNotFoundException "El producto no
// tiene inventario en esta tienda." (for any missing thing), 9 a StockException with the
// server's message or "La operación no se puede hacer en este estado.", any other a
// StockException in the common words (its kind in failure.callFailure()).
[[noreturn]] void throwStockFailure(const Failure& grpcFailure);

}  // namespace morvia
