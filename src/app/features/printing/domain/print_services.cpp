#include "features/printing/domain/print_services.h"

#include "platform/ready_future.h"

namespace morvia {

QFuture<PrintOutcome> IdleBoletaPrintService::printForSale(const QString&) {
  return readyFuture(PrintOutcome::noPrinter);
}

QFuture<PrintOutcome> IdleBoletaPrintService::reprintLast() { return readyFuture(PrintOutcome::noPrinter); }

QFuture<std::optional<QString>> IdleBoletaPrintService::lastCompletedSaleId() {
  return readyFuture(std::optional<QString>());
}

QFuture<PrintOutcome> IdleFacturaThermalPrintService::printForSale(const QString&) {
  return readyFuture(PrintOutcome::noPrinter);
}

QFuture<PrintOutcome> IdleCashArqueoPrintService::printForSession(const QString&) {
  return readyFuture(PrintOutcome::noPrinter);
}

}  // namespace morvia
