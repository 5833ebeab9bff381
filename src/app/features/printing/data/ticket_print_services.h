#pragma once
// The print services over the local database: each reads what its ticket needs at
// every request, lays it out with the ticket builders and sends it through the
// printer dispatch.
#include "core/providers/scope.h"
#include "features/printing/domain/print_services.h"
#include "platform/future.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace morvia {

namespace db {
class AppDatabase;
}
class SessionNotifier;
class DeviceInfoNotifier;
class SelectedPrinterNotifier;
class PrinterDispatch;
class BoletaTimbreService;
class BoletaTicketBuilder;
class FacturaTicketBuilder;
class CashArqueoTicketBuilder;
class SiiDteSigner;

// What every print service reads, taken once when the service is built.
struct PrintContext {
  std::shared_ptr<db::AppDatabase> database;
  std::shared_ptr<SessionNotifier> session;
  std::shared_ptr<DeviceInfoNotifier> device;
  std::shared_ptr<SelectedPrinterNotifier> printer;
  std::shared_ptr<PrinterDispatch> dispatch;

  static PrintContext from(Scope& scope);
  // The session's organisation, or empty when signed out.
  QString orgId() const;
  // The enrolled terminal's store name and name, each empty when unknown.
  QString storeName() const;
  QString terminalName() const;
};

class BoletaPrintServiceImpl : public QObject, public BoletaPrintService {
 public:
  BoletaPrintServiceImpl(PrintContext context, std::shared_ptr<BoletaTimbreService> timbre,
                         std::shared_ptr<BoletaTicketBuilder> builder, QObject* parent = nullptr);

  [[nodiscard]] Future<PrintOutcome> printForSale(const QString& saleId) override;
  [[nodiscard]] Future<PrintOutcome> reprintLast() override;
  [[nodiscard]] Future<std::optional<QString>> lastCompletedSaleId() override;
  // The ticket bytes, or none when the sale has no lines; errors reach the caller.
  [[nodiscard]] Future<std::optional<QByteArray>> buildTicket(const QString& saleId);

 private:
  [[nodiscard]] Future<PrintOutcome> print(const QString& saleId);

  PrintContext c_;
  std::shared_ptr<BoletaTimbreService> timbre_;
  std::shared_ptr<BoletaTicketBuilder> builder_;
};

class FacturaThermalPrintServiceImpl : public QObject, public FacturaThermalPrintService {
 public:
  FacturaThermalPrintServiceImpl(PrintContext context, std::shared_ptr<SiiDteSigner> signer,
                                 std::shared_ptr<FacturaTicketBuilder> builder, QObject* parent = nullptr);

  [[nodiscard]] Future<PrintOutcome> printForSale(const QString& saleId) override;
  // The ticket bytes, or none when the sale has no locally issued factura; errors reach
  // the caller.
  [[nodiscard]] Future<std::optional<QByteArray>> buildTicket(const QString& saleId);

 private:
  PrintContext c_;
  std::shared_ptr<SiiDteSigner> signer_;
  std::shared_ptr<FacturaTicketBuilder> builder_;
};

class SaleTicketServiceImpl : public QObject, public SaleTicketService {
 public:
  SaleTicketServiceImpl(std::shared_ptr<db::AppDatabase> database, std::shared_ptr<BoletaPrintServiceImpl> boleta,
                        std::shared_ptr<FacturaThermalPrintServiceImpl> factura, QObject* parent = nullptr);
  [[nodiscard]] Future<std::optional<QByteArray>> buildForSale(const QString& saleId) override;

 private:
  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<BoletaPrintServiceImpl> boleta_;
  std::shared_ptr<FacturaThermalPrintServiceImpl> factura_;
};

class CashArqueoPrintServiceImpl : public QObject, public CashArqueoPrintService {
 public:
  CashArqueoPrintServiceImpl(PrintContext context, std::shared_ptr<CashArqueoTicketBuilder> builder,
                             QObject* parent = nullptr);
  [[nodiscard]] Future<PrintOutcome> printForSession(const QString& sessionId) override;

 private:
  PrintContext c_;
  std::shared_ptr<CashArqueoTicketBuilder> builder_;
};

}  // namespace morvia
