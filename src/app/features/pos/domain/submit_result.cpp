#include "features/pos/domain/submit_result.h"

namespace morvia {

SubmitResult SubmitResult::refusal() {
  return SubmitResult{false, std::nullopt, PrintOutcome::nothingToPrint, false, false, 0,
                      QStringLiteral("No hay una venta activa que cobrar.")};
}

}  // namespace morvia
