/*
 * Runs the signing and the reporting of pending tax documents, boletas before facturas in both.
 * Each kind of run has its own slot, so a signing run and a reporting run may overlap while two of
 * the same kind do not. Callers that join share the future held in the slot, with its result or
 * its failure.
 */
#include "features/dte/data/services/dte_outbox_service_impl.h"

#include "core/providers/future_steps.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"

#include <QtCore/QPromise>

namespace morvia {

DteOutboxServiceImpl::DteOutboxServiceImpl(std::shared_ptr<db::AppDatabase> database,
                                           std::shared_ptr<BoletaEmissionServiceImpl> boletas,
                                           std::shared_ptr<FacturaEmissionServiceImpl> facturas, QObject* parent)
    : QObject(parent), database_(std::move(database)), boletas_(std::move(boletas)), facturas_(std::move(facturas)) {}

Future<void> DteOutboxServiceImpl::singleFlight(std::optional<QFuture<void>>& slot, Run run) {
  if (slot) return *slot;
  // The slot is freed before any joiner hears of the outcome, so a caller that reacts
  // to the end of a run by asking again starts a fresh one.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  slot = promise->future();
  // Copied before the run starts because the callbacks below empty the slot. They keep a reference
  // to it after this call returns, so the slot has to be a member of this object.
  QFuture<void> handle = *slot;
  onUi(
      attempt([this, run] { return (this->*run)(); }), this,
      [&slot, promise] {
        slot.reset();
        promise->finish();
      },
      [&slot, promise](const Failure& failure) {
        slot.reset();
        promise->setException(std::make_exception_ptr(failure));
        promise->finish();
      });
  return handle;
}

Future<void> DteOutboxServiceImpl::signPending() { return singleFlight(signing_, &DteOutboxServiceImpl::runSign); }

Future<void> DteOutboxServiceImpl::reportPending() {
  return singleFlight(reporting_, &DteOutboxServiceImpl::runReport);
}

Future<void> DteOutboxServiceImpl::runSign() {
  return thenOnUi(boletas_->processPending(), this, [this] { return facturas_->processPending(); });
}

Future<void> DteOutboxServiceImpl::runReport() {
  return thenOnUi(boletas_->reportPending(), this, [this] { return facturas_->reportPending(); });
}

Future<bool> DteOutboxServiceImpl::hasUnreported() {
  return database_->read([](db::SqliteConnection& c) {
    // An issued boleta without a folio is passed over because reporting takes rows with a folio;
    // counting it would keep the answer true run after run.
    for (const db::SiiDteLocalData& row : db::SiiDteLocalDao::unreported(c))
      if (row.folio) return true;
    return !db::ManualInvoicesDao::unreported(c).isEmpty();
  });
}

}  // namespace morvia
