/*
 * Answers each print request at once with `noPrinter` and reports no last sale, through futures
 * that are already complete, without reading a database or contacting a printer.
 */
#include "features/printing/domain/print_services.h"

#include "platform/ready_future.h"

namespace morvia {

Future<PrintOutcome> IdleBoletaPrintService::printForSale(const QString&) {
  return readyFuture(PrintOutcome::noPrinter);
}

Future<PrintOutcome> IdleBoletaPrintService::reprintLast() { return readyFuture(PrintOutcome::noPrinter); }

Future<std::optional<QString>> IdleBoletaPrintService::lastCompletedSaleId() {
  return readyFuture(std::optional<QString>());
}

Future<PrintOutcome> IdleFacturaThermalPrintService::printForSale(const QString&) {
  return readyFuture(PrintOutcome::noPrinter);
}

}  // namespace morvia
