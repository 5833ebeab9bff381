#pragma once
// Refusals of the price-list service, each with the Spanish message the screens show
// unchanged; the call's kind (callFailure()) tells them apart.
#include "core/providers/failure.h"

#include <QtCore/QString>

namespace morvia {

class PriceListException : public Failure {
 public:
  using Failure::Failure;
};

// Throws a failed call as a PriceListException: 3 the server's message or "Lista de
// precios inválida.", 5 "La lista de precios ya no existe.", 14 and 4 as every feature
// words them, any other status the server's message or "Error desconocido.".
[[noreturn]] void throwPriceListFailure(const Failure& grpcFailure);

}  // namespace morvia
