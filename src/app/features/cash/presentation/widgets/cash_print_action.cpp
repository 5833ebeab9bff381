/*
 * Starts the print of a session's arqueo and words its outcome for the user.
 */
#include "features/cash/presentation/widgets/cash_print_action.h"

#include "core/providers/future_steps.h"
#include "features/cash/domain/cash_arqueo_print_service.h"

namespace morvia {

Future<PrintOutcome> printCashArqueo(const std::shared_ptr<CashArqueoPrintService>& service,
                                     const QString& sessionId) {
  return attempt([&] { return service->printForSession(sessionId); });
}

QString cashPrintMessage(PrintOutcome outcome) {
  // There is no default case, so compilers that check enum switches can point here when an outcome
  // is added; without its own case it would read as sent to the printer.
  switch (outcome) {
    case PrintOutcome::noPrinter: return QStringLiteral("No se imprimió: el terminal no tiene impresora configurada.");
    case PrintOutcome::failed: return QStringLiteral("No se pudo imprimir el documento.");
    case PrintOutcome::printed:
    case PrintOutcome::nothingToPrint: break;
  }
  return QStringLiteral("Arqueo enviado a la impresora.");
}

}  // namespace morvia
