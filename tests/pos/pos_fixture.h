#pragma once
// A sale notifier over a real database file, with services that record what they were
// asked and answer what a test sets.
#include "database/dao/db_fixture.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/dte/domain/dte_services.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "features/printing/domain/print_services.h"
#include "features/promotions/data/promotion_repository.h"
#include "features/sync/domain/sale_sync_services.h"
#include "platform/future.h"

#include <functional>

namespace morvia::test {

struct RecordingBoletaEmission : BoletaEmissionService {
  QStringList calls;
  std::function<Future<void>(const QString&)> onEmit;  // e.g. stores an issued receipt
  BoletaEmissionResult answer{false, QStringLiteral("sin folios")};  // without onEmit
  Future<BoletaEmissionResult> emitForSale(const QString& saleId) override;
};

struct RecordingFacturaEmission : FacturaEmissionService {
  QList<FacturaEmissionInput> inputs;
  QList<std::optional<QString>> saleIds;
  QList<bool> reportNow;
  Future<FacturaEmissionResult> emit(const FacturaEmissionInput& input, const std::optional<QString>& saleLocalId,
                                      bool reportNow) override;
  // The row the sale's closing commit writes, as the real service makes it.
  std::optional<db::ManualInvoiceData> pendingRow(const FacturaEmissionInput& input,
                                                  const QString& saleLocalId) override;
};

struct RecordingPrinter : BoletaPrintService {
  QStringList boletas;
  QStringList facturas;
  PrintOutcome answer = PrintOutcome::printed;
  std::function<void()> onPrint;  // as the ticket prints, before the answer
  Future<PrintOutcome> printForSale(const QString& saleId) override;
  Future<PrintOutcome> reprintLast() override;
  Future<std::optional<QString>> lastCompletedSaleId() override;
};

struct RecordingFacturaPrinter : FacturaThermalPrintService {
  RecordingPrinter* target = nullptr;
  Future<PrintOutcome> printForSale(const QString& saleId) override;
};

struct RecordingSync : SaleSyncNotifier {
  int passes = 0;
  Future<void> sync() override;
};

struct RecordingFolios : FolioOrchestrator {
  QList<int> recharged;
  Future<FolioCheck> ensureFoliosFor(int) override;
  Future<void> maybeRecharge(int dteCode) override;
};

class PosTest : public db::test::DbTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A notifier with the fakes below, initialised for terminal "d1" in store "st1".
  void makeNotifier(bool init = true);
  PosNotifier& pos() { return *notifier_; }
  ActiveSaleLocalDatasource& sales() { return *sales_; }

  static ProductEntity product(const char* id, int64_t price, const char* category = "c1");
  static ServiceEntity service(const char* id, int64_t price, bool hourly = false);
  // An active percentage promotion of organisation "o1" on the given products.
  void percentagePromotion(const char* id, double pct, const QString& productIds, const QString& tag = {});
  void openSession(const char* id);

  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<ActiveSaleLocalDatasource> sales_;
  std::shared_ptr<RecordingBoletaEmission> boletaEmission_ = std::make_shared<RecordingBoletaEmission>();
  std::shared_ptr<RecordingFacturaEmission> facturaEmission_ = std::make_shared<RecordingFacturaEmission>();
  std::shared_ptr<RecordingPrinter> printer_ = std::make_shared<RecordingPrinter>();
  std::shared_ptr<RecordingSync> sync_ = std::make_shared<RecordingSync>();
  std::shared_ptr<RecordingFolios> folios_ = std::make_shared<RecordingFolios>();
  QString orgId_ = QStringLiteral("o1");
  bool online_ = true;
  std::unique_ptr<PosNotifier> notifier_;
};

}  // namespace morvia::test
