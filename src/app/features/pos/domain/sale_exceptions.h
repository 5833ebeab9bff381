#pragma once
// How the server refuses a sale upload.
#include "core/providers/failure.h"

namespace morvia {

class SaleException : public Failure {
 public:
  using Failure::Failure;
};

// Status 4, 14 or 16: "No se pudo conectar con el servidor."
class SaleUnavailableException : public SaleException {
 public:
  explicit SaleUnavailableException(int code = 14);
};

// Status 6: the server already holds the sale. "Esta venta ya fue registrada."
class SaleConflictException : public SaleException {
 public:
  SaleConflictException();
};

// Any other status: the server's message, or "Error desconocido (N)".
class UnknownSaleException : public SaleException {
 public:
  UnknownSaleException(const QString& message, int code);
};

}  // namespace morvia
