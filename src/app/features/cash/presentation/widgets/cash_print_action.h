#pragma once
// Printing a session's cash-count ticket from the cash screens, and the message each
// outcome shows.
#include "domain/print_outcome.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <memory>

namespace morvia {

class CashArqueoPrintService;

// The print request; a failure to start it reads as `failed`.
Future<PrintOutcome> printCashArqueo(const std::shared_ptr<CashArqueoPrintService>& service,
                                     const QString& sessionId);

// noPrinter: "No se imprimió: …"; failed: "No se pudo imprimir el documento.";
// printed or nothingToPrint: "Arqueo enviado a la impresora.".
QString cashPrintMessage(PrintOutcome outcome);

}  // namespace morvia
