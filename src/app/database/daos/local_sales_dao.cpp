/*
 * Keeps sales, their lines and their payments in three local tables. The static cores hold the SQL
 * and can be combined on one connection; the members take the clock time where needed, copy their
 * arguments into a lambda and hand it to the database object. Most changes to a sale's head go
 * through updateSale with a partial row. A sale moves from active to completed or voided, and a
 * completed one stays in the upload queue until it is marked synced.
 */
#include "database/daos/local_sales_dao.h"

#include "database/app_database.h"
#include "database/extensions/table_refs.h"
#include "database/worker/typed_rows.h"

namespace morvia::db {

namespace {

// One set per table, so that a write to lines or payments isn't announced as a change of the sales
// themselves.
const TableSet kSales{QStringLiteral("local_sales")};
const TableSet kItems{QStringLiteral("local_sale_items")};
const TableSet kPayments{QStringLiteral("local_payments")};

// Shared by the list and the count of pending sales so that the two can't disagree. The column
// names carry no table prefix, so it fits only queries on local_sales alone.
const QString kPendingFilter = QStringLiteral("status = 'completed' AND sync_status IN ('pending', 'failed')");

}  // namespace

// ---------------------------------------------------------------- LocalSalesDao cores

QString LocalSalesDao::createSale(SqliteConnection& c, const LocalSalesCompanion& sale) {
  insertRow(c, tables::localSales(), sale);
  // The id comes from the given row, not from the database. The value is unwrapped twice, and a
  // null id gives an empty string.
  return sale.id.value().value_or(QString());
}

void LocalSalesDao::upsertSaleItem(SqliteConnection& c, const LocalSaleItemsCompanion& item) {
  // The id decides: saving a line again under the same id changes that line instead of adding a
  // second one.
  upsertRow(c, tables::localSaleItems(), item, {"id"});
}

void LocalSalesDao::deleteItem(SqliteConnection& c, const QString& itemId) {
  // An unknown id deletes nothing and raises no SQL error. The sale's totals stay as they are;
  // updateSaleTotals writes them separately.
  c.execute(QStringLiteral("DELETE FROM local_sale_items WHERE id = ?"), itemId);
}

void LocalSalesDao::updateSale(SqliteConnection& c, const QString& saleId, const LocalSalesCompanion& changes) {
  // Sets no time by itself, so each caller here puts updatedAt among its changes.
  updateRow(c, tables::localSales(), changes, "id", SqlValue(saleId));
}

std::optional<LocalSaleWithItems> LocalSalesDao::findActiveSale(SqliteConnection& c, const QString& deviceId) {
  // If a device has several active sales the newest wins: of two created at 10:00 and 10:05, the
  // second is returned.
  auto sale = selectFirst(
      c, tables::localSales(),
      QStringLiteral(
          "SELECT * FROM local_sales WHERE device_id = ? AND status = 'active' ORDER BY created_at DESC LIMIT 1"),
      deviceId);
  if (!sale) return std::nullopt;
  // The lines are read on the same connection, within the same database task as the head.
  return LocalSaleWithItems{*sale, getItemsForSale(c, sale->id)};
}

QList<LocalSaleItem> LocalSalesDao::getItemsForSale(SqliteConnection& c, const QString& saleId) {
  return selectRows(c, tables::localSaleItems(),
                    QStringLiteral("SELECT * FROM local_sale_items WHERE sale_id = ? ORDER BY created_at ASC"), saleId);
}

std::optional<LocalSale> LocalSalesDao::getById(SqliteConnection& c, const QString& saleId) {
  // No filter on status, so active and voided sales are found too.
  return selectFirst(c, tables::localSales(), QStringLiteral("SELECT * FROM local_sales WHERE id = ?"), saleId);
}

std::optional<LocalSale> LocalSalesDao::lastCompletedSale(SqliteConnection& c) {
  // created_at settles equal sale times. SQLite puts NULL last in descending order, so a completed
  // sale without sold_at is chosen only when no other has one.
  return selectFirst(c, tables::localSales(),
                     QStringLiteral("SELECT * FROM local_sales WHERE status = 'completed' "
                                    "ORDER BY sold_at DESC, created_at DESC LIMIT 1"));
}

std::optional<LocalSale> LocalSalesDao::lastCompletedBoleta(SqliteConnection& c) {
  // With a boleta sold at 11:50 and a factura at 12:00, this returns the boleta while
  // lastCompletedSale returns the factura.
  return selectFirst(c, tables::localSales(),
                     QStringLiteral("SELECT * FROM local_sales WHERE status = 'completed' "
                                    "AND doc_type IN ('boleta_afecta', 'boleta_manual') "
                                    "ORDER BY sold_at DESC, created_at DESC LIMIT 1"));
}

void LocalSalesDao::markOutcomeShown(SqliteConnection& c, const QString& saleId) {
  // The second condition makes a repeated call change no row. updated_at is left alone.
  c.execute(QStringLiteral("UPDATE local_sales SET outcome_shown = 1 WHERE id = ? AND outcome_shown = 0"), saleId);
}

QList<LocalSaleWithItems> LocalSalesDao::findPendingSales(SqliteConnection& c) {
  // Oldest first, so a caller that works through the list follows the order in which the sales
  // were created.
  const QList<LocalSale> sales = selectRows(
      c, tables::localSales(),
      QStringLiteral("SELECT * FROM local_sales WHERE ") + kPendingFilter + QStringLiteral(" ORDER BY created_at ASC"));
  QList<LocalSaleWithItems> out;
  out.reserve(sales.size());
  // One more query per sale: 40 pending sales take 41 statements.
  for (const LocalSale& s : sales) out.push_back({s, getItemsForSale(c, s.id)});
  return out;
}

qint64 LocalSalesDao::pendingSyncCount(SqliteConnection& c) {
  return selectInt(c, QStringLiteral("SELECT COUNT(id) FROM local_sales WHERE ") + kPendingFilter);
}

const QString& LocalSalesDao::topSoldProductsSql() {
  // Built once and kept for the life of the program, so the returned reference stays valid.
  // Quantities are summed, not lines: lines of 2 and 3 units give a product 5, ahead of another
  // with a single line of 4. Equal sums have no fixed order.
  static const QString sql = QStringLiteral(
      "\n"
      "      SELECT\n"
      "        i.product_id,\n"
      "        SUM(i.quantity) AS total_sold\n"
      "      FROM local_sale_items i\n"
      "      INNER JOIN local_sales s ON i.sale_id = s.id\n"
      "      WHERE s.status = 'completed'\n"
      "        AND s.store_id = ?\n"
      "        AND i.product_id <> ''\n"
      "      GROUP BY i.product_id\n"
      "      ORDER BY total_sold DESC\n"
      "      LIMIT ?\n");
  return sql;
}

QList<TopLocalProductRow> LocalSalesDao::topSoldProducts(SqliteConnection& c, const QString& storeId) {
  Statement st = c.prepare(topSoldProductsSql());
  // Bound in the order of the placeholders: the store first, then the limit of 12 products.
  st.bindAll(storeId, 12);
  // Only the product id, column 0, is kept; the sum in column 1 serves the ordering, and the list
  // keeps that order.
  QList<TopLocalProductRow> out;
  while (st.step()) out.push_back({st.text(0)});
  return out;
}

// ---------------------------------------------------------------- LocalSalesDao faces

Future<QString> LocalSalesDao::createSale(const LocalSalesCompanion& sale) {
  return db_.write(kSales, [=](SqliteConnection& c) { return LocalSalesDao::createSale(c, sale); });
}

Future<void> LocalSalesDao::upsertSaleItem(const LocalSaleItemsCompanion& item) {
  // Announces the lines table alone, because the core doesn't touch the sale's head.
  return db_.write(kItems, [=](SqliteConnection& c) { LocalSalesDao::upsertSaleItem(c, item); });
}

Future<void> LocalSalesDao::deleteItem(const QString& itemId) {
  return db_.write(kItems, [=](SqliteConnection& c) { LocalSalesDao::deleteItem(c, itemId); });
}

Future<void> LocalSalesDao::updateSaleTotals(const QString& saleId, const SaleTotals& totals) {
  // Designated initialisers must follow the declaration order of the companion's fields, hence the
  // different order from SaleTotals. Columns not named here, such as the status, stay untouched.
  const LocalSalesCompanion changes{.totalCents = totals.totalCents,
                                    .totalNetCents = totals.totalNetCents,
                                    .totalExemptCents = totals.totalExemptCents,
                                    .taxCents = totals.taxCents,
                                    .discountCents = totals.discountCents,
                                    .updatedAt = db_.now()};
  return db_.write(kSales, [=](SqliteConnection& c) { LocalSalesDao::updateSale(c, saleId, changes); });
}

Future<std::optional<LocalSaleWithItems>> LocalSalesDao::findActiveSale(const QString& deviceId) {
  return db_.read([=](SqliteConnection& c) { return LocalSalesDao::findActiveSale(c, deviceId); });
}

Future<QList<LocalSaleItem>> LocalSalesDao::getItemsForSale(const QString& saleId) {
  return db_.read([=](SqliteConnection& c) { return LocalSalesDao::getItemsForSale(c, saleId); });
}

Future<std::optional<LocalSale>> LocalSalesDao::getById(const QString& saleId) {
  return db_.read([=](SqliteConnection& c) { return LocalSalesDao::getById(c, saleId); });
}

Future<std::optional<LocalSale>> LocalSalesDao::lastCompletedSale() {
  return db_.read([](SqliteConnection& c) { return LocalSalesDao::lastCompletedSale(c); });
}

Stream<std::optional<LocalSale>> LocalSalesDao::watchLastCompletedSale() {
  // Runs the query again after writes to local_sales, including those that leave the last
  // completed sale as it was.
  return db_.watch<std::optional<LocalSale>>(kSales,
                                             [](SqliteConnection& c) { return LocalSalesDao::lastCompletedSale(c); });
}

Future<void> LocalSalesDao::setDocType(const QString& saleId, const QString& docType) {
  const LocalSalesCompanion changes{.docType = docType, .updatedAt = db_.now()};
  return db_.write(kSales, [=](SqliteConnection& c) { LocalSalesDao::updateSale(c, saleId, changes); });
}

Future<void> LocalSalesDao::setCustomer(const QString& saleId, const std::optional<QString>& customerId) {
  const LocalSalesCompanion changes{.customerId = customerId, .updatedAt = db_.now()};
  return db_.write(kSales, [=](SqliteConnection& c) { LocalSalesDao::updateSale(c, saleId, changes); });
}

Future<void> LocalSalesDao::completeSale(const QString& saleId, const QDateTime& soldAt) {
  // The sale time is the caller's, the update time the database object's clock. sync_status isn't
  // written: the sale enters the upload queue only if that column already holds pending or failed.
  const LocalSalesCompanion changes{
      .status = QStringLiteral("completed"), .soldAt = soldAt, .updatedAt = db_.now()};
  return db_.write(kSales, [=](SqliteConnection& c) { LocalSalesDao::updateSale(c, saleId, changes); });
}

Future<void> LocalSalesDao::voidSale(const QString& saleId) {
  // Read once so that both times are identical. sold_at here holds the moment of voiding, and the
  // new status keeps the sale out of the queue and of the best-seller sums.
  const QDateTime now = db_.now();
  const LocalSalesCompanion changes{.status = QStringLiteral("voided"), .soldAt = now, .updatedAt = now};
  return db_.write(kSales, [=](SqliteConnection& c) { LocalSalesDao::updateSale(c, saleId, changes); });
}

Future<void> LocalSalesDao::markSynced(const QString& saleId, const QString& serverId) {
  // Changing sync_status is what takes the sale out of the queue: with three pending, the count
  // falls to two.
  const LocalSalesCompanion changes{.serverId = serverId,
                                    .shiftId = QString(QLatin1String("")),
                                    .syncStatus = QStringLiteral("synced"),
                                    .updatedAt = db_.now()};
  return db_.write(kSales, [=](SqliteConnection& c) { LocalSalesDao::updateSale(c, saleId, changes); });
}

Future<void> LocalSalesDao::markFailed(const QString& saleId) {
  // A failed sale still matches kPendingFilter, so it is offered for upload again and the pending
  // count doesn't drop.
  const LocalSalesCompanion changes{.syncStatus = QStringLiteral("failed"), .updatedAt = db_.now()};
  return db_.write(kSales, [=](SqliteConnection& c) { LocalSalesDao::updateSale(c, saleId, changes); });
}

Future<QList<LocalSaleWithItems>> LocalSalesDao::findPendingSales() {
  return db_.read([](SqliteConnection& c) { return LocalSalesDao::findPendingSales(c); });
}

Future<qint64> LocalSalesDao::pendingSyncCount() {
  return db_.read([](SqliteConnection& c) { return LocalSalesDao::pendingSyncCount(c); });
}

Stream<qint64> LocalSalesDao::watchPendingSyncCount() {
  // Depends on local_sales only, as the count never looks at lines or payments.
  return db_.watch<qint64>(kSales, [](SqliteConnection& c) { return LocalSalesDao::pendingSyncCount(c); });
}

Future<QList<TopLocalProductRow>> LocalSalesDao::topSoldProducts(const QString& storeId) {
  return db_.read([=](SqliteConnection& c) { return LocalSalesDao::topSoldProducts(c, storeId); });
}

// ---------------------------------------------------------------- LocalPaymentsDao

QList<LocalPayment> LocalPaymentsDao::getBySale(SqliteConnection& c, const QString& saleId) {
  return selectRows(c, tables::localPayments(), QStringLiteral("SELECT * FROM local_payments WHERE sale_id = ?"),
                    saleId);
}

void LocalPaymentsDao::insertForSale(SqliteConnection& c, const QString& saleId,
                                     const QList<LocalPaymentsCompanion>& payments) {
  // Replaces rather than adds: repeating the call doesn't double the payments, and an empty list
  // leaves the sale with none.
  c.execute(QStringLiteral("DELETE FROM local_payments WHERE sale_id = ?"), saleId);
  // Each row is inserted with its own sale id. It must equal saleId, or the delete above clears
  // one sale and the rows land on another.
  for (const auto& p : payments) insertRow(c, tables::localPayments(), p);
}

Future<QList<LocalPayment>> LocalPaymentsDao::getBySale(const QString& saleId) {
  return db_.read([=](SqliteConnection& c) { return LocalPaymentsDao::getBySale(c, saleId); });
}

Future<void> LocalPaymentsDao::insertForSale(const QString& saleId, const QList<LocalPaymentsCompanion>& payments) {
  return db_.write(kPayments, [=](SqliteConnection& c) { LocalPaymentsDao::insertForSale(c, saleId, payments); });
}

}  // namespace morvia::db
