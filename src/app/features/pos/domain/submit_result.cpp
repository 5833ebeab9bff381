/*
 * Words what the cashier reads about a tax document that was not issued, and builds the answer
 * given when there is no sale to charge.
 */
#include "features/pos/domain/submit_result.h"

namespace morvia {

QString SubmitResult::documentNote() const {
  if (!dteExpected || dteIssued) return QString();
  if (dteRefusal) return QStringLiteral("Documento no emitido: ") + *dteRefusal;
  const QString note = QStringLiteral("El documento tributario quedó pendiente de emisión.");
  return dtePendingReason.isEmpty() ? note : note + QLatin1Char(' ') + dtePendingReason;
}

SubmitResult SubmitResult::refusal() {
  // The values follow the order of the struct's fields; the last one, dtePendingReason, is left to
  // its empty default.
  return SubmitResult{false, std::nullopt, PrintOutcome::nothingToPrint, false, false, 0,
                      QStringLiteral("No hay una venta activa que cobrar."), std::nullopt};
}

}  // namespace morvia
