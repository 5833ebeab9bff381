#pragma once
// How the server refuses a sale upload: a SaleException worded for the cashier, with the
// call's kind (callFailure()).
#include "core/providers/failure.h"

namespace morvia {

class SaleException : public Failure {
 public:
  using Failure::Failure;

  // Status 4, 14 or 16: the server could not be reached ("No se pudo conectar con el
  // servidor."); the pass stops and is retried later.
  static bool isUnreachable(const Failure& failure);
};

// Status 6: the server already holds the sale. "Esta venta ya fue registrada."
class SaleConflictException : public SaleException {
 public:
  explicit SaleConflictException(const Failure& call);
};

// Throws a failed call as a SaleException: 4, 14 and 16 "No se pudo conectar con el
// servidor.", 6 a SaleConflictException, any other status the server's message or
// "Error desconocido (N)".
[[noreturn]] void throwSaleFailure(const Failure& grpcFailure);

}  // namespace morvia
