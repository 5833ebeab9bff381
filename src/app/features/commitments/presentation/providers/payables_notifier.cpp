/*
 * Keeps the payables list's state: load and refresh both end in fetch, which asks the datasource
 * for the chosen filter's status and publishes the page or the error. A generation counter ties
 * each answer to its request, so one overtaken by a later fetch changes nothing. The free
 * functions turn a filter into its label, its server status and the text of an empty list.
 */
#include "features/commitments/presentation/providers/payables_notifier.h"

#include "core/providers/on_ui.h"
#include "features/commitments/data/commitment_grpc_datasource.h"
#include "features/commitments/domain/commitment_exception.h"
#include "features/commitments/presentation/providers/calendar_notifier.h"

namespace morvia {

QString payableFilterLabel(PayableFilter filter) {
  switch (filter) {
    case PayableFilter::pending: return QStringLiteral("Pendientes");
    case PayableFilter::overdue: return QStringLiteral("Vencidas");
    case PayableFilter::paid: return QStringLiteral("Pagadas");
    // There is no default label, so a compiler can warn when a new filter has no case here; all
    // takes the return below.
    case PayableFilter::all: break;
  }
  return QStringLiteral("Todas");
}

QString payableFilterStatus(PayableFilter filter) {
  switch (filter) {
    case PayableFilter::pending: return QStringLiteral("pending");
    case PayableFilter::overdue: return QStringLiteral("overdue");
    case PayableFilter::paid: return QStringLiteral("paid");
    case PayableFilter::all: break;
  }
  return QString();
}

QString payableFilterEmptyText(PayableFilter filter) {
  switch (filter) {
    case PayableFilter::pending: return QStringLiteral("No hay facturas pendientes de pago.");
    case PayableFilter::overdue: return QStringLiteral("No hay facturas vencidas.");
    case PayableFilter::paid: return QStringLiteral("Todavía no hay facturas pagadas registradas.");
    case PayableFilter::all: break;
  }
  return QStringLiteral(
      "Aún no se registran facturas de proveedor.\nSe crean al recibir una orden de compra con fecha de pago.");
}

PayablesNotifier::PayablesNotifier(std::shared_ptr<CommitmentGrpcDatasource> datasource)
    : Notifier(PayablesState::loading()), datasource_(std::move(datasource)) {}

void PayablesNotifier::load(const QString& orgId, std::optional<PayableFilter> filter) {
  // Stored before fetch reads it. Without a filter the last one stays: after load(org, paid), a
  // plain load(org) asks for "paid" again.
  if (filter) filter_ = *filter;
  setState(PayablesState::loading());
  fetch(orgId);
}

void PayablesNotifier::refresh(const QString& orgId) { fetch(orgId); }

void PayablesNotifier::fetch(const QString& orgId) {
  // Only the newest request counts: an answer overtaken by a later month, filter or
  // refresh is dropped, whatever order the answers arrive in.
  const quint64 generation = ++generation_;
  // The counter has already moved on, so an answer still on its way from an earlier request cannot
  // replace this error.
  if (orgId.isEmpty()) {
    setState(PayablesState::error(noOrganisationMessage(), false));
    return;
  }
  // Copied so that the loaded state names the filter this request was made with.
  const PayableFilter filter = filter_;
  onUi(
      datasource_->listPayables(payableFilterStatus(filter)), this,
      [this, filter, generation](const PayablePage& page) {
        if (generation != generation_) return;
        setState(PayablesState::loaded(page, filter));
      },
      [this, filter, generation](const Failure& failure) {
        // A late failure is dropped too, or it could cover the list of a newer request.
        if (generation != generation_) return;
        setState(PayablesState::error(failure.message(), failure.callFailure() == CallFailure::Unavailable));
      });
}

const Provider<PayablesNotifier> payablesProvider{
    [](Scope& scope) { return std::make_shared<PayablesNotifier>(scope.read(commitmentGrpcDatasourceProvider)); },
    "payablesProvider"};

}  // namespace morvia
