#pragma once
// The tax-document services that charging and completing a sale call. The providers
// hand out the services that sign on the terminal; the idle stand-ins (which issue
// nothing and say so) remain for tests of callers that need no documents.
#include "core/providers/scope.h"
#include "features/dte/domain/factura_types.h"
#include "platform/future.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

namespace db {
struct ManualInvoiceData;
}

// What the emission of a sale's boleta answers. The document itself (issued, or
// pending with its reason) is stored by the service; `issued` says which, and
// `message` gives the reason when it was not issued. `refused`: the signer refused the
// document (the reason is its answer).
struct BoletaEmissionResult {
  bool issued = false;
  QString message;
  bool refused = false;
  friend bool operator==(const BoletaEmissionResult&, const BoletaEmissionResult&) = default;
};

// A document the cashier sent (a manual factura, a credit note) that is still pending:
// nothing signs it but the cashier's retry. `since`: when it was first written (none for
// documents older than that record).
struct WaitingFactura {
  QString id;
  FacturaDraft draft;
  std::optional<QDateTime> since;
  QString lastError;
  friend bool operator==(const WaitingFactura&, const WaitingFactura&) = default;
};

// The electronic boleta (document code 39) of a stored sale.
class BoletaEmissionService {
 public:
  virtual ~BoletaEmissionService() = default;
  [[nodiscard]] virtual Future<BoletaEmissionResult> emitForSale(const QString& saleId) = 0;
};

// A factura (33) or exempt factura (34), stored with the sale's local id. A sale's
// factura is written pending by the sale's closing commit (`pendingRow`), so that it is
// never lost between the sale and its signature; `emit` then signs that row.
class FacturaEmissionService {
 public:
  virtual ~FacturaEmissionService() = default;
  [[nodiscard]] virtual Future<FacturaEmissionResult> emit(const FacturaEmissionInput& input,
                                              const std::optional<QString>& saleLocalId, bool reportNow = true) = 0;
  // The pending row of the sale's factura, or none when no document can be made now (no
  // organisation or enrolled terminal; `emit` then says why). None by default.
  virtual std::optional<db::ManualInvoiceData> pendingRow(const FacturaEmissionInput& input,
                                                          const QString& saleLocalId);
  // Signs the sale's pending factura again (a retry by hand). By default: not issued.
  virtual Future<FacturaEmissionResult> retryForSale(const QString& saleLocalId);
  // A document a screen sends and the cashier watches (a manual factura, a credit note):
  // one send is one document. The first send (`rowId` none) writes its row; a retry
  // passes the result's `rowId` and signs that same row again. While the screen holds the
  // row, and after it, the outbox leaves it alone: only the cashier signs it (see
  // `retryWaiting`). A terminal without folios for it leases them first. By default:
  // `emit` with no sale.
  [[nodiscard]] virtual Future<FacturaEmissionResult> emitHeld(const FacturaEmissionInput& input,
                                                                const std::optional<QString>& rowId);
  // The cashier gave the document up: its pending row goes, and nothing signs it later.
  // A row issued meanwhile stays, and the answer says so. By default: withdrawn.
  [[nodiscard]] virtual Future<FacturaWithdrawal> withdraw(const QString& rowId);
  // The cashier's retry of a waiting document: the same row signed again (leasing folios
  // when the terminal has none). A document issued meanwhile answers as issued. By
  // default: not issued.
  [[nodiscard]] virtual Future<FacturaEmissionResult> retryWaiting(const QString& rowId);
};

// Whether the terminal may issue documents of a code now. `cannotSign`: no folios were
// leased because this terminal could not sign them (the error says why).
struct FolioCheck {
  bool ok = false;
  bool offline = false;
  std::optional<QString> error;
  bool cannotSign = false;
  friend bool operator==(const FolioCheck&, const FolioCheck&) = default;
};

class FolioOrchestrator {
 public:
  virtual ~FolioOrchestrator() = default;
  // Document code 33, 34 or 39.
  [[nodiscard]] virtual Future<FolioCheck> ensureFoliosFor(int dteCode) = 0;
  // Leases one more block for the code when the active one is running out.
  [[nodiscard]] virtual Future<void> maybeRecharge(int dteCode) = 0;
  // The terminal's leases of the active environment, restored from the server
  // (nothing by default).
  [[nodiscard]] virtual Future<void> restoreLeases();
};

// The pending documents: their signature retried, the issued ones reported.
class DteOutboxService {
 public:
  virtual ~DteOutboxService() = default;
  [[nodiscard]] virtual Future<void> signPending() = 0;
  [[nodiscard]] virtual Future<void> reportPending() = 0;
  // True while an issued document has not been reported to the server.
  [[nodiscard]] virtual Future<bool> hasUnreported() = 0;
};

// The stand-ins used while no tax-document service is bound.
class IdleBoletaEmissionService final : public BoletaEmissionService {
 public:
  // "La emisión de boletas electrónicas aún no está disponible."
  static QString notAvailableMessage();
  [[nodiscard]] Future<BoletaEmissionResult> emitForSale(const QString& saleId) override;
};

class IdleFacturaEmissionService final : public FacturaEmissionService {
 public:
  // "La emisión de facturas electrónicas aún no está disponible."
  static QString notAvailableMessage();
  [[nodiscard]] Future<FacturaEmissionResult> emit(const FacturaEmissionInput& input, const std::optional<QString>& saleLocalId,
                                      bool reportNow = true) override;
};

class IdleFolioOrchestrator final : public FolioOrchestrator {
 public:
  // "La gestión de folios aún no está disponible."
  static QString notAvailableMessage();
  [[nodiscard]] Future<FolioCheck> ensureFoliosFor(int dteCode) override;
  [[nodiscard]] Future<void> maybeRecharge(int dteCode) override;
};

class IdleDteOutboxService final : public DteOutboxService {
 public:
  [[nodiscard]] Future<void> signPending() override;
  [[nodiscard]] Future<void> reportPending() override;
  [[nodiscard]] Future<bool> hasUnreported() override;
};

// The services signed on the terminal (features/dte/data/services); each made once per
// scope over the database, the session, the enrolled terminal, the signer and the server.
std::shared_ptr<BoletaEmissionService> makeBoletaEmissionService(Scope& scope);
std::shared_ptr<FacturaEmissionService> makeFacturaEmissionService(Scope& scope);
std::shared_ptr<FolioOrchestrator> makeFolioOrchestrator(Scope& scope);
std::shared_ptr<DteOutboxService> makeDteOutboxService(Scope& scope);

inline const Provider<BoletaEmissionService> boletaEmissionServiceProvider{makeBoletaEmissionService,
                                                                           "boletaEmissionServiceProvider"};

inline const Provider<FacturaEmissionService> facturaEmissionServiceProvider{makeFacturaEmissionService,
                                                                             "facturaEmissionServiceProvider"};

inline const Provider<FolioOrchestrator> folioOrchestratorProvider{makeFolioOrchestrator,
                                                                   "folioOrchestratorProvider"};

inline const Provider<DteOutboxService> dteOutboxServiceProvider{makeDteOutboxService, "dteOutboxServiceProvider"};

}  // namespace morvia
