#pragma once
// The print services the counter and the cash drawer call. Until the printing feature
// binds its own, the providers hand out services that print nothing and answer
// `noPrinter`, so a caller shows "no printer" instead of a ticket that never came out.
#include "core/providers/scope.h"
#include "features/printing/domain/print_outcome.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

// The ticket of a stored boleta or manual boleta sale.
class BoletaPrintService {
 public:
  virtual ~BoletaPrintService() = default;
  // `nothingToPrint` for a sale without lines.
  virtual QFuture<PrintOutcome> printForSale(const QString& saleId) = 0;
  // The newest completed local sale again; `nothingToPrint` when there is none.
  virtual QFuture<PrintOutcome> reprintLast() = 0;
  // The local id of the newest completed sale, or none.
  virtual QFuture<std::optional<QString>> lastCompletedSaleId() = 0;
};

// The factura ticket of a stored sale.
class FacturaThermalPrintService {
 public:
  virtual ~FacturaThermalPrintService() = default;
  virtual QFuture<PrintOutcome> printForSale(const QString& saleId) = 0;
};

// The cash-count ticket of a cash session: `noPrinter` without a selected printer,
// `nothingToPrint` when the session does not exist.
class CashArqueoPrintService {
 public:
  virtual ~CashArqueoPrintService() = default;
  virtual QFuture<PrintOutcome> printForSession(const QString& sessionId) = 0;
};

// The stand-ins used while no printing is bound: nothing is printed, every request
// answers `noPrinter`, and there is no last completed sale to offer.
class IdleBoletaPrintService final : public BoletaPrintService {
 public:
  QFuture<PrintOutcome> printForSale(const QString& saleId) override;
  QFuture<PrintOutcome> reprintLast() override;
  QFuture<std::optional<QString>> lastCompletedSaleId() override;
};

class IdleFacturaThermalPrintService final : public FacturaThermalPrintService {
 public:
  QFuture<PrintOutcome> printForSale(const QString& saleId) override;
};

class IdleCashArqueoPrintService final : public CashArqueoPrintService {
 public:
  QFuture<PrintOutcome> printForSession(const QString& sessionId) override;
};

inline const Provider<BoletaPrintService> boletaPrintServiceProvider{
    [](Scope&) -> std::shared_ptr<BoletaPrintService> { return std::make_shared<IdleBoletaPrintService>(); },
    "boletaPrintServiceProvider"};

inline const Provider<FacturaThermalPrintService> facturaThermalPrintServiceProvider{
    [](Scope&) -> std::shared_ptr<FacturaThermalPrintService> {
      return std::make_shared<IdleFacturaThermalPrintService>();
    },
    "facturaThermalPrintServiceProvider"};

inline const Provider<CashArqueoPrintService> cashArqueoPrintServiceProvider{
    [](Scope&) -> std::shared_ptr<CashArqueoPrintService> { return std::make_shared<IdleCashArqueoPrintService>(); },
    "cashArqueoPrintServiceProvider"};

}  // namespace morvia
