/*
 * Turns the stored documents without a sale into the list the screens show. The notifier
 * subscribes on construction and replaces its whole list whenever the query delivers rows, so no
 * caller has to ask for a refresh.
 */
#include "features/dte/presentation/providers/waiting_facturas_notifier.h"

#include "core/diagnostics/app_logger.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "database/database_providers.h"

namespace morvia {

WaitingFactura waitingFacturaOf(const db::ManualInvoicesLocalData& row) {
  WaitingFactura w;
  w.id = row.id;
  w.since = row.createdAt;
  w.lastError = row.lastError.value_or(QString());
  FacturaDraft& d = w.draft;
  d.tipoDte = static_cast<int>(row.dteCode);
  d.rut = row.receptorRut;
  d.razonSocial = row.receptorRazonSocial;
  d.giro = row.giro;
  d.direccion = row.direccion;
  d.comuna = row.comuna;
  d.ciudad = row.ciudad;
  d.fmaPago = static_cast<int>(row.fmaPago);
  d.mntBruto = row.mntBruto;
  // One unreadable text empties the lines, even if they were parsed themselves: three good lines
  // with broken product ids show none. The parse message then replaces the stored error.
  try {
    d.detalle = detallesFromJsonText(row.detalleJson);
    d.referencias = referenciasFromJsonText(row.referenciasJson);
    d.detalleProductIds = productIdsFromJsonText(row.detalleProductIdsJson);
  } catch (const DteJsonError& e) {
    d.detalle.clear();
    w.lastError = e.message();
  }
  return w;
}

WaitingFacturasNotifier::WaitingFacturasNotifier(std::shared_ptr<db::AppDatabase> database, QObject* parent)
    : Notifier(QList<WaitingFactura>{}, parent), database_(std::move(database)) {
  // The list is empty until the first rows arrive. An error is logged and the last list stays on
  // show. watch_ is declared after database_, so it is destroyed first.
  watch_ = database_->manualInvoicesDao().watchPendingWithoutSale().listen(
      this,
      [this](const QList<db::ManualInvoicesLocalData>& rows) {
        QList<WaitingFactura> next;
        next.reserve(rows.size());
        for (const db::ManualInvoicesLocalData& row : rows) next.append(waitingFacturaOf(row));
        setState(std::move(next));
      },
      [](const Failure& failure) {
        AppLogger::error(QStringLiteral("WaitingFacturas"), failure.message(), failure.detail());
      });
}

std::shared_ptr<WaitingFacturasNotifier> makeWaitingFacturasNotifier(Scope& scope) {
  return std::make_shared<WaitingFacturasNotifier>(scope.read(db::appDatabaseProvider));
}

}  // namespace morvia
