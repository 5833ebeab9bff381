#pragma once
// Refusals of the purchase service, each with the Spanish message the screens show
// unchanged; the call's kind (callFailure()) tells time-out, not found, conflict and no
// connection apart.
#include "core/grpc/grpc_error.h"

namespace morvia {

class PurchaseException : public Failure {
 public:
  using Failure::Failure;
};

// How a failed call reads: 5 "Orden de compra no encontrada.", 4, 6 and 14 as every
// feature words them, any other status the server's message or "Error desconocido (<code>)".
const CallFailureTexts& purchaseFailureTexts();

}  // namespace morvia
