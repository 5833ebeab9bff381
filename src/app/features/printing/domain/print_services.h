#pragma once
// The print services the counter and the cash drawer call. The providers hand out the
// services that print on the chosen printer; the idle stand-ins (which print nothing and
// answer `noPrinter`) remain for tests of callers that need no printer.
#include "core/providers/scope.h"
#include "domain/print_outcome.h"
#include "features/cash/domain/cash_arqueo_print_service.h"
#include "platform/future.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

// The ticket of a stored boleta or manual boleta sale.
class BoletaPrintService {
 public:
  virtual ~BoletaPrintService() = default;
  // `nothingToPrint` for a sale without lines; never fails: any error is `failed`.
  [[nodiscard]] virtual Future<PrintOutcome> printForSale(const QString& saleId) = 0;
  // The newest completed local sale again; `nothingToPrint` when there is none. Errors
  // while building or sending reach the caller as a PrinterException.
  [[nodiscard]] virtual Future<PrintOutcome> reprintLast() = 0;
  // The local id of the newest completed sale, or none.
  [[nodiscard]] virtual Future<std::optional<QString>> lastCompletedSaleId() = 0;
};

// The factura ticket of a stored sale.
class FacturaThermalPrintService {
 public:
  virtual ~FacturaThermalPrintService() = default;
  [[nodiscard]] virtual Future<PrintOutcome> printForSale(const QString& saleId) = 0;
};

// The bytes of a sale's ticket for the screen: its factura ticket for a factura sale,
// else its boleta ticket; none when there is nothing to show. Errors reach the caller.
class SaleTicketService {
 public:
  virtual ~SaleTicketService() = default;
  [[nodiscard]] virtual Future<std::optional<QByteArray>> buildForSale(const QString& saleId) = 0;
};

// The stand-ins: nothing is printed, every request answers `noPrinter`, and there is no
// last completed sale to offer.
class IdleBoletaPrintService final : public BoletaPrintService {
 public:
  [[nodiscard]] Future<PrintOutcome> printForSale(const QString& saleId) override;
  [[nodiscard]] Future<PrintOutcome> reprintLast() override;
  [[nodiscard]] Future<std::optional<QString>> lastCompletedSaleId() override;
};

class IdleFacturaThermalPrintService final : public FacturaThermalPrintService {
 public:
  [[nodiscard]] Future<PrintOutcome> printForSale(const QString& saleId) override;
};

std::shared_ptr<BoletaPrintService> makeBoletaPrintService(Scope& scope);
std::shared_ptr<FacturaThermalPrintService> makeFacturaThermalPrintService(Scope& scope);
// The real cash-count service, which the printing feature binds over the cash feature's
// stand-in (cashArqueoPrintServiceProvider).
std::shared_ptr<CashArqueoPrintService> makeCashArqueoPrintService(Scope& scope);
std::shared_ptr<SaleTicketService> makeSaleTicketService(Scope& scope);

inline const Provider<BoletaPrintService> boletaPrintServiceProvider{makeBoletaPrintService,
                                                                     "boletaPrintServiceProvider"};
inline const Provider<FacturaThermalPrintService> facturaThermalPrintServiceProvider{
    makeFacturaThermalPrintService, "facturaThermalPrintServiceProvider"};
inline const Provider<SaleTicketService> saleTicketServiceProvider{makeSaleTicketService,
                                                                   "saleTicketServiceProvider"};

}  // namespace morvia
