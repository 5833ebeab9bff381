#pragma once
// The tax-document services that charging and completing a sale call. Until the tax
// documents feature binds its own, the providers hand out services that issue nothing
// and answer so: emission reports "not available" (never an issued document), the folio
// check is not ok, and the refill and the outbox runs do nothing.
#include "core/providers/scope.h"
#include "features/dte/domain/factura_types.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

// What the emission of a sale's boleta answers. The document itself (issued, or
// pending with its reason) is stored by the service; `issued` says which, and
// `message` gives the reason when it was not issued.
struct BoletaEmissionResult {
  bool issued = false;
  QString message;
  friend bool operator==(const BoletaEmissionResult&, const BoletaEmissionResult&) = default;
};

// The electronic boleta (document code 39) of a stored sale.
class BoletaEmissionService {
 public:
  virtual ~BoletaEmissionService() = default;
  virtual QFuture<BoletaEmissionResult> emitForSale(const QString& saleId) = 0;
};

// A factura (33) or exempt factura (34), stored with the sale's local id.
class FacturaEmissionService {
 public:
  virtual ~FacturaEmissionService() = default;
  virtual QFuture<FacturaEmissionResult> emit(const FacturaEmissionInput& input,
                                              const std::optional<QString>& saleLocalId, bool reportNow = true) = 0;
};

// Whether the terminal may issue documents of a code now.
struct FolioCheck {
  bool ok = false;
  bool offline = false;
  std::optional<QString> error;
  friend bool operator==(const FolioCheck&, const FolioCheck&) = default;
};

class FolioOrchestrator {
 public:
  virtual ~FolioOrchestrator() = default;
  // Document code 33, 34 or 39.
  virtual QFuture<FolioCheck> ensureFoliosFor(int dteCode) = 0;
  // Leases one more block for the code when the active one is running out.
  virtual QFuture<void> maybeRecharge(int dteCode) = 0;
};

// The pending documents: their signature retried, the issued ones reported.
class DteOutboxService {
 public:
  virtual ~DteOutboxService() = default;
  virtual QFuture<void> signPending() = 0;
  virtual QFuture<void> reportPending() = 0;
};

// The stand-ins used while no tax-document service is bound.
class IdleBoletaEmissionService final : public BoletaEmissionService {
 public:
  // "La emisión de boletas electrónicas aún no está disponible."
  static QString notAvailableMessage();
  QFuture<BoletaEmissionResult> emitForSale(const QString& saleId) override;
};

class IdleFacturaEmissionService final : public FacturaEmissionService {
 public:
  // "La emisión de facturas electrónicas aún no está disponible."
  static QString notAvailableMessage();
  QFuture<FacturaEmissionResult> emit(const FacturaEmissionInput& input, const std::optional<QString>& saleLocalId,
                                      bool reportNow = true) override;
};

class IdleFolioOrchestrator final : public FolioOrchestrator {
 public:
  // "La gestión de folios aún no está disponible."
  static QString notAvailableMessage();
  QFuture<FolioCheck> ensureFoliosFor(int dteCode) override;
  QFuture<void> maybeRecharge(int dteCode) override;
};

class IdleDteOutboxService final : public DteOutboxService {
 public:
  QFuture<void> signPending() override;
  QFuture<void> reportPending() override;
};

inline const Provider<BoletaEmissionService> boletaEmissionServiceProvider{
    [](Scope&) -> std::shared_ptr<BoletaEmissionService> { return std::make_shared<IdleBoletaEmissionService>(); },
    "boletaEmissionServiceProvider"};

inline const Provider<FacturaEmissionService> facturaEmissionServiceProvider{
    [](Scope&) -> std::shared_ptr<FacturaEmissionService> { return std::make_shared<IdleFacturaEmissionService>(); },
    "facturaEmissionServiceProvider"};

inline const Provider<FolioOrchestrator> folioOrchestratorProvider{
    [](Scope&) -> std::shared_ptr<FolioOrchestrator> { return std::make_shared<IdleFolioOrchestrator>(); },
    "folioOrchestratorProvider"};

inline const Provider<DteOutboxService> dteOutboxServiceProvider{
    [](Scope&) -> std::shared_ptr<DteOutboxService> { return std::make_shared<IdleDteOutboxService>(); },
    "dteOutboxServiceProvider"};

}  // namespace morvia
