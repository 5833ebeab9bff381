#pragma once
// The state of the selling screen and every change of its cart: each operation writes
// the sale's rows first and publishes the new state only after the write succeeded,
// then applies the organisation's promotions to the whole cart and stores the totals
// (promotions that cannot be read fail the change: PromotionsUnreadable).
// Operations run strictly one at a time, in the order they were started (a queue, not
// a lock), so two fast scans can neither lose a line nor create two sale rows.
#include "core/providers/failure.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/payments/domain/payment_kind_entity.h"
#include "features/pos/domain/pos_state.h"
#include "features/pos/domain/sale_doc_type.h"
#include "features/pos/domain/submit_result.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace morvia {

class ActiveSaleLocalDatasource;
class BoletaEmissionService;
class BoletaPrintService;
class CashSessionActions;
class Clock;
class DteOutboxService;
class FacturaEmissionService;
class FacturaThermalPrintService;
class FolioOrchestrator;
class PromotionRepository;
class SaleSyncNotifier;
struct FacturaDetalle;
struct FacturaEmissionInput;
namespace db {
class AppDatabase;
}

// The promotions in force could not be read: the cart change, or the charge, that needed
// them fails and leaves the sale as it was, so that no sale is charged without the
// promotions its cart showed.
class PromotionsUnreadable : public Failure {
 public:
  explicit PromotionsUnreadable(QString detail);
};

// What the notifier works with, taken when the provider builds it.
struct PosDependencies {
  std::shared_ptr<db::AppDatabase> database;  // tax rate, documents of a sale, cities
  std::shared_ptr<ActiveSaleLocalDatasource> sales;
  std::shared_ptr<CashSessionActions> cashSessions;
  std::shared_ptr<PromotionRepository> promotions;
  std::shared_ptr<Clock> clock;
  std::function<QString()> orgId;  // the session's organisation, "" without one
  std::function<bool()> isOnline;
  std::shared_ptr<BoletaEmissionService> boletaEmission;
  std::shared_ptr<FacturaEmissionService> facturaEmission;
  std::shared_ptr<BoletaPrintService> boletaPrint;
  std::shared_ptr<FacturaThermalPrintService> facturaPrint;
  std::shared_ptr<SaleSyncNotifier> saleSync;
  std::shared_ptr<FolioOrchestrator> folios;
  std::shared_ptr<DteOutboxService> outbox;
};

class PosNotifier : public Notifier<PosState> {
 public:
  explicit PosNotifier(PosDependencies deps);
  ~PosNotifier() override;

  const QString& storeId() const { return storeId_; }
  const QString& terminalId() const { return terminalId_; }

  // Keeps the ids, reads the organisation's tax rate and restores the terminal's newest
  // active sale; then retries the unfinished tax documents in the background.
  [[nodiscard]] Future<void> init(const QString& terminalId, const QString& storeId);
  [[nodiscard]] Future<void> addProduct(const ProductEntity& product);
  [[nodiscard]] Future<void> addService(const ServiceEntity& service);
  [[nodiscard]] Future<void> addWeighableProduct(const ProductEntity& product, double weight);
  [[nodiscard]] Future<void> addHourlyService(const ServiceEntity& service, double hours);
  // By product or service id; the unit line only. Zero or less removes it.
  [[nodiscard]] Future<void> updateQuantity(const QString& itemId, int64_t quantity);
  [[nodiscard]] Future<void> updateWeightAt(int index, double value);
  [[nodiscard]] Future<void> removeItemAt(int index);
  [[nodiscard]] Future<void> restoreItem(int index, const CartItemEntity& item);
  [[nodiscard]] Future<void> voidSale();
  [[nodiscard]] Future<void> setCustomer(const std::optional<CustomerEntity>& customer);
  // Completes the active sale: see SubmitResult. `isSubmitting` is cleared on every exit.
  [[nodiscard]] Future<SubmitResult> submit(const std::optional<CustomerEntity>& customer, SaleDocType docType,
                               const QList<PaymentEntity>& payments, FacturaTipo facturaTipo = FacturaTipo::afecta);

  // Signs a completed sale's pending document again, whatever its refusals (the
  // cashier's retry): the refusal's reason when it is still not issued, none once issued.
  [[nodiscard]] Future<std::optional<QString>> retryDocument(const QString& saleId);

  // One factura line per cart line (money in whole pesos).
  static QList<FacturaDetalle> buildFacturaDetalle(const QList<CartItemEntity>& items);

 private:
  template <class T>
  [[nodiscard]] Future<T> enqueue(std::function<Future<T>()> operation);
  void runNext();

  // A cart change: the new lines and row ids, the index of the line the operation
  // wrote (if any) and the row ids it removed.
  struct CartChange {
    QList<CartItemEntity> items;
    QStringList ids;
    std::optional<int> written;
    QStringList deleted;
  };
  // The cart with the promotions of the moment, and the rows to write: the written line
  // and every line whose promotion discount changed.
  struct Repriced {
    QList<CartItemEntity> items;
    QList<std::pair<QString, CartItemEntity>> writes;
  };
  static Repriced reprice(const QList<CartItemEntity>& items, const QStringList& ids, const PromotionOutcome& outcome,
                          std::optional<int> written);

  [[nodiscard]] Future<void> restoreActiveSale();
  // Promotions applied to the new cart, then its rows and the totals in one commit (with
  // the sale row when there is no active sale yet), then the new state published.
  [[nodiscard]] Future<void> commitCart(CartChange change);
  std::optional<int> findUnitItem(const QString& itemId) const;
  [[nodiscard]] Future<void> addOrIncrementUnitItem(CartItemEntity line);
  [[nodiscard]] Future<void> insertLine(int index, CartItemEntity line);
  [[nodiscard]] Future<PromotionOutcome> evaluatePromotions(const QList<CartItemEntity>& items);
  [[nodiscard]] Future<void> removeAt(int index);
  [[nodiscard]] Future<SubmitResult> runSubmit(std::optional<CustomerEntity> customer, SaleDocType docType,
                                  QList<PaymentEntity> payments, FacturaTipo facturaTipo);
  // Signs the sale's document; the signer's refusal when it refused, else none.
  [[nodiscard]] Future<std::optional<QString>> issueDocument(const QString& saleId, SaleDocType docType,
                                                const std::optional<FacturaEmissionInput>& factura);
  [[nodiscard]] Future<FacturaEmissionInput> facturaInput(const CustomerEntity& customer, FacturaTipo facturaTipo,
                                             const QList<CartItemEntity>& items);
  [[nodiscard]] Future<bool> wasDteIssued(const QString& saleId, SaleDocType docType);
  // Whether the sale's document is issued, and if not the reason it was left pending.
  [[nodiscard]] Future<DteOutcome> dteOutcome(const QString& saleId, SaleDocType docType);
  void afterSaleNetworkTasks(std::optional<int> dteCode);
  // A debug line of a failure that must not reach the cashier.
  static void debugLine(const QString& prefix, const Failure& failure);
  void publish(const PosStateChanges& changes) { setState(state().copyWith(changes)); }

  PosDependencies deps_;
  QString storeId_;
  QString terminalId_;
  std::deque<std::function<void()>> queue_;
  bool running_ = false;
};

// Made when the selling screen first reads it; the cart rows stay in the database.
extern const Provider<PosNotifier> posNotifierProvider;

}  // namespace morvia
