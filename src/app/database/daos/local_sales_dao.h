#pragma once
// Sales made at the terminal (heads and lines) and their payments, written locally
// first and uploaded later.
#include "core/providers/stream.h"
#include "database/tables/schema.h"
#include "database/worker/sqlite_connection.h"
#include "platform/future.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QList>

#include <optional>

namespace morvia::db {

class AppDatabase;

// A sale with its lines, oldest line first.
// The five totals of a sale, by name: callers list them in different orders.
struct SaleTotals {
  qint64 totalCents = 0;
  qint64 taxCents = 0;
  qint64 discountCents = 0;
  qint64 totalNetCents = 0;
  qint64 totalExemptCents = 0;
};

struct LocalSaleWithItems {
  LocalSale sale;
  QList<LocalSaleItem> items;
  friend bool operator==(const LocalSaleWithItems&, const LocalSaleWithItems&) = default;
};

// One of the best-selling products of a store.
struct TopLocalProductRow {
  QString productId;
  friend bool operator==(const TopLocalProductRow&, const TopLocalProductRow&) = default;
};

// A sale is pending upload while it is completed and its sync status is "pending" or
// "failed". No operation checks a sale's current state: the callers own it.
class LocalSalesDao {
 public:
  explicit LocalSalesDao(AppDatabase& db) : db_(db) {}

  [[nodiscard]] Future<QString> createSale(const LocalSalesCompanion& sale);
  [[nodiscard]] Future<void> upsertSaleItem(const LocalSaleItemsCompanion& item);
  [[nodiscard]] Future<void> deleteItem(const QString& itemId);
  [[nodiscard]] Future<void> updateSaleTotals(const QString& saleId, const SaleTotals& totals);
  [[nodiscard]] Future<std::optional<LocalSaleWithItems>> findActiveSale(const QString& deviceId);
  [[nodiscard]] Future<QList<LocalSaleItem>> getItemsForSale(const QString& saleId);
  [[nodiscard]] Future<std::optional<LocalSale>> getById(const QString& saleId);
  [[nodiscard]] Future<std::optional<LocalSale>> lastCompletedSale();
  Stream<std::optional<LocalSale>> watchLastCompletedSale();
  [[nodiscard]] Future<void> setDocType(const QString& saleId, const QString& docType);
  [[nodiscard]] Future<void> setCustomer(const QString& saleId, const std::optional<QString>& customerId);
  [[nodiscard]] Future<void> completeSale(const QString& saleId, const QDateTime& soldAt);
  [[nodiscard]] Future<void> voidSale(const QString& saleId);
  [[nodiscard]] Future<void> markSynced(const QString& saleId, const QString& serverId);
  [[nodiscard]] Future<void> markFailed(const QString& saleId);
  [[nodiscard]] Future<QList<LocalSaleWithItems>> findPendingSales();
  [[nodiscard]] Future<qint64> pendingSyncCount();
  Stream<qint64> watchPendingSyncCount();
  [[nodiscard]] Future<QList<TopLocalProductRow>> topSoldProducts(const QString& storeId);

  // The statement of topSoldProducts, as issued.
  static const QString& topSoldProductsSql();

  static QString createSale(SqliteConnection& c, const LocalSalesCompanion& sale);
  static void upsertSaleItem(SqliteConnection& c, const LocalSaleItemsCompanion& item);
  static void deleteItem(SqliteConnection& c, const QString& itemId);
  // Writes the columns present in `changes` on the sale with that id.
  static void updateSale(SqliteConnection& c, const QString& saleId, const LocalSalesCompanion& changes);
  static std::optional<LocalSaleWithItems> findActiveSale(SqliteConnection& c, const QString& deviceId);
  static QList<LocalSaleItem> getItemsForSale(SqliteConnection& c, const QString& saleId);
  static std::optional<LocalSale> getById(SqliteConnection& c, const QString& saleId);
  static std::optional<LocalSale> lastCompletedSale(SqliteConnection& c);
  // The last completed sale closed with a boleta (electronic or manual), not a factura.
  static std::optional<LocalSale> lastCompletedBoleta(SqliteConnection& c);
  // The cashier has seen the sale completed.
  static void markOutcomeShown(SqliteConnection& c, const QString& saleId);
  static QList<LocalSaleWithItems> findPendingSales(SqliteConnection& c);
  static qint64 pendingSyncCount(SqliteConnection& c);
  static QList<TopLocalProductRow> topSoldProducts(SqliteConnection& c, const QString& storeId);

 private:
  AppDatabase& db_;
};

class LocalPaymentsDao {
 public:
  explicit LocalPaymentsDao(AppDatabase& db) : db_(db) {}

  // The sale's payments in storage order.
  [[nodiscard]] Future<QList<LocalPayment>> getBySale(const QString& saleId);
  // In one transaction: every payment of the sale removed, then the given ones inserted.
  [[nodiscard]] Future<void> insertForSale(const QString& saleId, const QList<LocalPaymentsCompanion>& payments);

  static QList<LocalPayment> getBySale(SqliteConnection& c, const QString& saleId);
  static void insertForSale(SqliteConnection& c, const QString& saleId, const QList<LocalPaymentsCompanion>& payments);

 private:
  AppDatabase& db_;
};

}  // namespace morvia::db
