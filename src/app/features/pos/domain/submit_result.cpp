#include "features/pos/domain/submit_result.h"

namespace morvia {

SubmitResult SubmitResult::refusal() {
  return SubmitResult{false, std::nullopt, PrintOutcome::nothingToPrint, false, false, 0,
                      QStringLiteral("No hay una venta activa que cobrar.")};
}

QString SubmitResult::dtePendingNote() const {
  if (!dteExpected || dteIssued) return {};
  const QString note = QStringLiteral("El documento tributario quedó pendiente de emisión.");
  return dtePendingReason.isEmpty() ? note : note + QLatin1Char(' ') + dtePendingReason;
}

}  // namespace morvia
