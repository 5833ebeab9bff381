#include "features/dte/domain/dte_services.h"

#include "database/daos/tax_document_daos.h"
#include "platform/ready_future.h"

namespace morvia {

QString IdleBoletaEmissionService::notAvailableMessage() {
  return QStringLiteral("La emisión de boletas electrónicas aún no está disponible.");
}

QFuture<BoletaEmissionResult> IdleBoletaEmissionService::emitForSale(const QString&) {
  return readyFuture(BoletaEmissionResult{false, notAvailableMessage()});
}

std::optional<db::ManualInvoiceData> FacturaEmissionService::pendingRow(const FacturaEmissionInput&, const QString&) {
  return std::nullopt;
}

QFuture<FacturaEmissionResult> FacturaEmissionService::retryForSale(const QString&) {
  return readyFuture(FacturaEmissionResult{false, IdleFacturaEmissionService::notAvailableMessage(), std::nullopt,
                                           std::nullopt, false, std::nullopt});
}

QFuture<FacturaEmissionResult> FacturaEmissionService::emitHeld(const FacturaEmissionInput& input,
                                                                const std::optional<QString>&) {
  return emit(input, std::nullopt, true);
}

QFuture<FacturaWithdrawal> FacturaEmissionService::withdraw(const QString&) { return readyFuture(FacturaWithdrawal{}); }

QString IdleFacturaEmissionService::notAvailableMessage() {
  return QStringLiteral("La emisión de facturas electrónicas aún no está disponible.");
}

QFuture<FacturaEmissionResult> IdleFacturaEmissionService::emit(const FacturaEmissionInput&,
                                                                const std::optional<QString>&, bool) {
  return readyFuture(FacturaEmissionResult{false, notAvailableMessage()});
}

QString IdleFolioOrchestrator::notAvailableMessage() {
  return QStringLiteral("La gestión de folios aún no está disponible.");
}

QFuture<FolioCheck> IdleFolioOrchestrator::ensureFoliosFor(int) {
  return readyFuture(FolioCheck{false, false, notAvailableMessage()});
}

QFuture<void> IdleFolioOrchestrator::maybeRecharge(int) { return readyFuture(); }
QFuture<void> FolioOrchestrator::restoreLeases() { return readyFuture(); }

QFuture<void> IdleDteOutboxService::signPending() { return readyFuture(); }

QFuture<void> IdleDteOutboxService::reportPending() { return readyFuture(); }

QFuture<bool> IdleDteOutboxService::hasUnreported() { return readyFuture(false); }

}  // namespace morvia
