#pragma once
// The sale the counter is building, kept in the local database from its first line on,
// so a crash or a restart never loses a cart and a completed sale is already a whole
// local record when it is documented, printed and uploaded. It knows nothing of
// promotions, documents or printing: the sale notifier decides when each write runs.
#include "core/providers/scope.h"
#include "database/daos/tax_document_daos.h"
#include "features/payments/domain/payment_kind_entity.h"
#include "features/pos/domain/cart_item_entity.h"
#include "features/pos/domain/sale_doc_type.h"
#include "features/promotions/domain/promotion_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <utility>
#include <optional>

namespace morvia {

namespace db {
class AppDatabase;
}

// The newest active sale of a terminal: its lines and their row ids, in the same order.
struct ActiveSaleSnapshot {
  QStringList itemDriftIds;
  QList<CartItemEntity> items;
  QString saleId;
  friend bool operator==(const ActiveSaleSnapshot&, const ActiveSaleSnapshot&) = default;
};

// The sale row a cart change creates together with its first line.
struct NewSale {
  QString terminalId;
  std::optional<QString> cashSessionId;
  QString storeId;
};

struct CartWrite {
  QString saleId;
  std::optional<NewSale> create;
  QStringList deletes;
  QList<std::pair<QString, CartItemEntity>> upserts;
  QList<CartItemEntity> items;  // the whole cart, for the totals
  double taxRatePct = 19;
};

// Everything that closes a sale. Written in one transaction, so a sale is never left
// completed without its payments or promotions (which the upload would then send), nor
// without its tax document, written pending for the emission and the outbox to sign.
struct SaleClosing {
  QString saleId;
  std::optional<QString> cashSessionId;
  std::optional<QString> customerId;
  SaleDocType docType = SaleDocType::boletaAfecta;
  // Replaces the sale's payments when not empty; an empty list leaves them alone.
  QList<PaymentEntity> payments;
  // The applied promotions replace the stored ones; a line discount whose index has no
  // row id in `itemDriftIds` is not stored.
  PromotionOutcome promotions;
  QStringList itemDriftIds;
  // The last promotion refresh: its changed lines and the totals, in the same commit.
  QList<std::pair<QString, CartItemEntity>> lineUpdates;
  QList<CartItemEntity> items;
  double taxRatePct = 19;
  // The pending document: the sale's boleta row, or its factura row.
  bool pendingBoleta = false;
  std::optional<db::ManualInvoiceData> pendingInvoice;
  // The commit leaves the sync of the log to the boleta's issuing commit, which follows at
  // once and makes both durable with one sync; the caller syncs the log itself
  // (AppDatabase::syncLog) before the sale is printed or shown completed, whatever the
  // emission did.
  bool syncWithDocument = false;
};

// The last completed sale, when the cashier never saw it completed (the program stopped
// between its closing commit and the screen that says so).
struct UnshownSale {
  QString saleId;
  int64_t totalCents = 0;
  SaleDocType docType = SaleDocType::boletaAfecta;
  std::optional<qint64> folio;  // of its issued document
  friend bool operator==(const UnshownSale&, const UnshownSale&) = default;
};

class ActiveSaleLocalDatasource {
 public:
  explicit ActiveSaleLocalDatasource(std::shared_ptr<db::AppDatabase> database);

  // A fresh random (version 4) id for a sale or a line.
  static QString newId();

  // A new "active" sale with zero totals and sync status "pending"; its id.
  [[nodiscard]] Future<QString> createSale(const QString& terminalId, const std::optional<QString>& cashSessionId,
                              const QString& storeId);
  // Inserts the line, or overwrites the row with `existingItemId`; the row id.
  [[nodiscard]] Future<QString> upsertItem(const CartItemEntity& item, const QString& saleId,
                              const std::optional<QString>& existingItemId = std::nullopt);
  [[nodiscard]] Future<void> deleteItem(const QString& itemId);
  // The five totals of the lines at that rate; the discount is the declared one (manual
  // plus promotion), not limited by a line's gross.
  [[nodiscard]] Future<void> updateTotals(const QString& saleId, const QList<CartItemEntity>& items, double taxRatePct);
  // One cart change in one commit: the sale row when it is new, the deleted and written
  // lines (row id and line, in cart order), then the totals of `items`.
  [[nodiscard]] Future<void> saveCart(const CartWrite& write);
  [[nodiscard]] Future<void> attachToCashSession(const QString& saleId, const std::optional<QString>& cashSessionId);
  [[nodiscard]] Future<void> attachToCustomer(const QString& saleId, const std::optional<QString>& customerId);
  [[nodiscard]] Future<void> completeSale(const QString& saleId);
  [[nodiscard]] Future<void> setDocType(const QString& saleId, SaleDocType docType);
  // The sale's payments replaced by these, all or nothing.
  [[nodiscard]] Future<void> savePayments(const QString& saleId, const QList<PaymentEntity>& payments);
  [[nodiscard]] Future<void> voidSale(const QString& saleId);
  // Cash session, customer, applied promotions, status "completed" with its sale time,
  // document type and payments, in one transaction (synced at its commit unless
  // `syncWithDocument`).
  [[nodiscard]] Future<void> closeSale(const SaleClosing& closing);
  // See UnshownSale; none when the last completed sale was shown (or there is none).
  [[nodiscard]] Future<std::optional<UnshownSale>> lastUnshownSale();
  // Remembered in the sale's row, so that it is told once, also across restarts.
  [[nodiscard]] Future<void> markOutcomeShown(const QString& saleId);
  [[nodiscard]] Future<std::optional<ActiveSaleSnapshot>> loadActiveSale(const QString& terminalId);

 private:
  std::shared_ptr<db::AppDatabase> database_;
};

extern const Provider<ActiveSaleLocalDatasource> activeSaleLocalDatasourceProvider;

}  // namespace morvia
