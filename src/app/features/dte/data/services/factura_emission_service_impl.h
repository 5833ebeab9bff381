#pragma once
// Facturas (33, 34) and credit notes (61) signed on the terminal and kept in
// manual_invoices_local: pending with the reason of the last failed attempt, then
// issued, then reported to the server's invoice service. What can be known before a
// folio is taken is checked first (the receiver's RUT, the texts made Latin-1); folios
// of the local pool are held and given up as for boletas (BoletaEmissionServiceImpl).
#include "database/tables/schema.h"
#include "features/dte/data/services/dte_context.h"
#include "features/dte/domain/dte_services.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <optional>

namespace morvia {

struct SigningMaterial;
namespace db {
struct ManualInvoiceData;
}

class FacturaEmissionServiceImpl : public QObject, public FacturaEmissionService {
 public:
  // `folios` leases for a document the cashier sends on a terminal without folios; none:
  // a pool orchestrator over the same context.
  explicit FacturaEmissionServiceImpl(DteContext context, std::shared_ptr<FolioOrchestrator> folios = nullptr,
                                      QObject* parent = nullptr);

  // Never fails for the failures it records; other failures (database, unexpected)
  // reach the caller.
  [[nodiscard]] Future<FacturaEmissionResult> emit(const FacturaEmissionInput& input, const std::optional<QString>& saleLocalId,
                                      bool reportNow = true) override;
  std::optional<db::ManualInvoiceData> pendingRow(const FacturaEmissionInput& input,
                                                  const QString& saleLocalId) override;
  [[nodiscard]] Future<FacturaEmissionResult> retryForSale(const QString& saleLocalId) override;
  [[nodiscard]] Future<FacturaEmissionResult> emitHeld(const FacturaEmissionInput& input,
                                                        const std::optional<QString>& rowId) override;
  [[nodiscard]] Future<FacturaWithdrawal> withdraw(const QString& rowId) override;
  [[nodiscard]] Future<FacturaEmissionResult> retryWaiting(const QString& rowId) override;
  // Every pending sale's factura of the terminal's current environment, signed again
  // (but those refused too often, which wait for a retry by hand). The documents the
  // cashier sent wait for the cashier.
  [[nodiscard]] Future<void> processPending();
  // Every issued, unreported row, reported one by one.
  [[nodiscard]] Future<void> reportPending();

 private:
  struct Attempt;
  std::shared_ptr<Attempt> fromStored(const db::ManualInvoicesLocalData& stored, const QString& orgId,
                                      const QString& terminalId);
  [[nodiscard]] Future<FacturaEmissionResult> attempt(std::shared_ptr<const Attempt> a);
  [[nodiscard]] Future<FacturaEmissionResult> markPending(std::shared_ptr<const Attempt> a, const QString& message);
  [[nodiscard]] Future<FacturaEmissionResult> fromPool(std::shared_ptr<const Attempt> a,
                                                       const db::SiiEmisorConfigData& emisor,
                                                       const SigningMaterial& material, bool leased);
  [[nodiscard]] Future<FacturaEmissionResult> withMaterial(std::shared_ptr<const Attempt> a, const db::SiiEmisorConfigData& emisor,
                                              const SigningMaterial& material);
  [[nodiscard]] Future<FacturaEmissionResult> sign(std::shared_ptr<const Attempt> a, const db::SiiEmisorConfigData& emisor,
                                      const SigningMaterial& material, qint64 folio, const QString& cafB64);
  [[nodiscard]] Future<FacturaEmissionResult> issued(std::shared_ptr<const Attempt> a, qint64 folio, const QString& xml);
  [[nodiscard]] Future<void> report(const db::ManualInvoiceData& row, const QList<FacturaDetalle>& detalle,
                       const QList<FacturaReferencia>& referencias, const QStringList& productIds,
                       const QString& terminalId, qint64 folio, const QString& xml, qint64 internalCode);

  // The attempt's row was withdrawn: nothing more is written for it.
  bool dropped(const Attempt& a) const;
  [[nodiscard]] Future<FacturaEmissionResult> withRowId(QFuture<FacturaEmissionResult> result, const QString& id);

  DteContext c_;
  std::shared_ptr<FolioOrchestrator> folios_;
  // Rows the cashier withdrew (an attempt still running writes nothing more for them).
  QSet<QString> withdrawn_;
  // The cashier's retries running, by row: a second press joins the first.
  QHash<QString, QFuture<FacturaEmissionResult>> retrying_;
};

}  // namespace morvia
