/*
 * Answers for tax-document services that are not available, and supplies the default behaviour of
 * the service interfaces. Every operation returns a future that is already complete, so callers
 * can wait on it as on a real service. Nothing here signs, stores or reports a document; where the
 * result has room for a reason, it carries a message for the user.
 */
#include "features/dte/domain/dte_services.h"

#include "database/daos/tax_document_daos.h"
#include "platform/ready_future.h"

namespace morvia {

QString IdleBoletaEmissionService::notAvailableMessage() {
  return QStringLiteral("La emisión de boletas electrónicas aún no está disponible.");
}

Future<BoletaEmissionResult> IdleBoletaEmissionService::emitForSale(const QString&) {
  return readyFuture(BoletaEmissionResult{false, notAvailableMessage()});
}

// None tells the sale's closing commit that there is no pending row to write.
std::optional<db::ManualInvoiceData> FacturaEmissionService::pendingRow(const FacturaEmissionInput&, const QString&) {
  return std::nullopt;
}

Future<FacturaEmissionResult> FacturaEmissionService::retryForSale(const QString&) {
  return readyFuture(FacturaEmissionResult{false, IdleFacturaEmissionService::notAvailableMessage(), std::nullopt,
                                           std::nullopt, false, std::nullopt});
}

// Calls the derived class's `emit` without a sale and with immediate reporting. The row id is
// ignored, so here a retry is a new emission; a service that must sign the same row again has to
// override this.
Future<FacturaEmissionResult> FacturaEmissionService::emitHeld(const FacturaEmissionInput& input,
                                                                const std::optional<QString>&) {
  return emit(input, std::nullopt, true);
}

Future<FacturaWithdrawal> FacturaEmissionService::withdraw(const QString&) { return readyFuture(FacturaWithdrawal{}); }

Future<FacturaEmissionResult> FacturaEmissionService::retryWaiting(const QString&) {
  return readyFuture(FacturaEmissionResult{false, IdleFacturaEmissionService::notAvailableMessage(), std::nullopt,
                                           std::nullopt, false, std::nullopt});
}

QString IdleFacturaEmissionService::notAvailableMessage() {
  return QStringLiteral("La emisión de facturas electrónicas aún no está disponible.");
}

Future<FacturaEmissionResult> IdleFacturaEmissionService::emit(const FacturaEmissionInput&,
                                                                const std::optional<QString>&, bool) {
  return readyFuture(FacturaEmissionResult{false, notAvailableMessage()});
}

QString IdleFolioOrchestrator::notAvailableMessage() {
  return QStringLiteral("La gestión de folios aún no está disponible.");
}

// `offline` stays false, so the caller sees a missing service and not a lost connection.
Future<FolioCheck> IdleFolioOrchestrator::ensureFoliosFor(int) {
  return readyFuture(FolioCheck{false, false, notAvailableMessage()});
}

Future<void> IdleFolioOrchestrator::maybeRecharge(int) { return readyFuture(); }
Future<void> FolioOrchestrator::restoreLeases() { return readyFuture(); }

Future<void> IdleDteOutboxService::signPending() { return readyFuture(); }

Future<void> IdleDteOutboxService::reportPending() { return readyFuture(); }

// False means that nothing waits to be reported, which holds because this service issues nothing.
Future<bool> IdleDteOutboxService::hasUnreported() { return readyFuture(false); }

}  // namespace morvia
