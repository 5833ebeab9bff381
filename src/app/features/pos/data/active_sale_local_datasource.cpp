/*
 * Stores a terminal's sale in progress in the local database, restores it and closes it with its
 * payments, promotions and document. Most writes build their rows first and pass a function over
 * the connection to the database, together with the tables it touches; closeSale builds its rows
 * inside that function. Line ids link the steps: the caller gets them from upsertItem or
 * loadActiveSale and gives them back to change, delete or close lines. Sale totals are computed
 * from the cart items passed in, not from stored lines, so the caller must pass the whole cart.
 */
#include "features/pos/data/active_sale_local_datasource.h"

#include "core/utils/money.h"
#include "database/app_database.h"
#include "database/daos/local_sales_dao.h"
#include "database/daos/products_dao.h"
#include "database/daos/promotions_dao.h"
#include "database/database_providers.h"
#include "features/pos/domain/sale_line_units.h"
#include "features/pos/domain/sale_tax_breakdown.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QUuid>

namespace morvia {

namespace {

const db::TableSet kSales{QStringLiteral("local_sales")};
const db::TableSet kItems{QStringLiteral("local_sale_items")};
const db::TableSet kCart{QStringLiteral("local_sales"), QStringLiteral("local_sale_items")};
// Names the tables of the fullest closing; a closing without promotions, payments or a document
// passes the same set.
const db::TableSet kClosing{QStringLiteral("local_sales"),           QStringLiteral("local_sale_items"),
                            QStringLiteral("local_payments"),        QStringLiteral("local_sale_promotions"),
                            QStringLiteral("local_sale_promotion_items"), QStringLiteral("sii_dte_local"),
                            QStringLiteral("manual_invoices_local")};

// Makes the stored row of a cart line, for a service or a product. A service leaves the product
// columns as empty strings and fills the service ones; cartItemOf later tells the two apart by a
// non-empty serviceId.
db::LocalSaleItemsCompanion itemRow(const CartItemEntity& line, const QString& id, const QString& saleId,
                                    const QDateTime& now) {
  // Converted before anything is read, so the unit price, the discounts and the line total all
  // come from the same whole-peso line.
  const CartItemEntity item = line.inWholePesos();
  db::LocalSaleItemsCompanion row;
  row.id = id;
  row.saleId = saleId;
  if (item.service) {
    row.productId = QString();
    row.productName = QString();
    row.productSku = QString();
    row.serviceId = item.service->id;
    row.serviceName = item.service->name;
  } else {
    // A line with neither service nor product is stored with a default product's fields, which
    // avoids reading an empty optional.
    const ProductEntity product = item.product.value_or(ProductEntity{});
    row.productId = product.id;
    row.productName = product.name;
    row.productSku = product.sku;
    row.serviceId = std::nullopt;
    row.serviceName = std::nullopt;
  }
  row.unitPriceCents = item.unitPriceCents();
  row.quantity = item.quantity;
  row.weightQty = item.weightQty;
  row.weightUnit = saleLineWeightUnit(item);
  // Only a weighed product keeps its sale unit. An hourly service with a weightQty of 1.5 has no
  // product, so the column stays null.
  row.saleUnit = (item.weightQty && item.product) ? std::optional<QString>(item.product->saleUnit) : std::nullopt;
  row.manualDiscountCents = item.manualDiscountCents;
  row.manualDiscountReason = item.manualDiscountReason;
  row.promoDiscountCents = item.promoDiscountCents;
  row.lineTotalCents = item.subtotalCents();
  // A service is never exempt, the same rule totalsOf applies.
  row.isTaxExempt = item.product ? item.product->isTaxExempt : false;
  row.createdAt = now;
  return row;
}

// A stored line as a cart line: the price and names it was sold with, completed by
// what the catalogue still knows of its product.
CartItemEntity cartItemOf(const db::LocalSaleItem& row, const QHash<QString, db::Product>& catalogue) {
  CartItemEntity item;
  if (row.serviceId && !row.serviceId->isEmpty()) {
    ServiceEntity service;
    service.id = *row.serviceId;
    service.name = row.serviceName.value_or(QString());
    service.unitPriceCents = row.unitPriceCents;
    // itemRow stores neither a net price nor a tax rate, so a restored line gets 0 and 19 here.
    // The sale's totals are not affected by this rate: totalsOf takes the one its caller passes.
    service.netPriceCents = 0;
    service.taxRatePct = 19;
    // The pricing mode is not stored either; a weightQty on the row is what marks the service as
    // hourly, and a product as sold by weight further down.
    service.pricingMode = row.weightQty ? QStringLiteral("hourly") : QStringLiteral("fixed");
    service.active = true;
    item.service = service;
  } else {
    ProductEntity product;
    product.id = row.productId;
    product.sku = row.productSku;
    product.name = row.productName;
    product.unitPriceCents = row.unitPriceCents;
    product.netPriceCents = 0;
    product.taxRatePct = 19;
    product.active = true;
    product.saleType = row.weightQty ? QStringLiteral("weight") : QStringLiteral("unit");
    product.priceUnit = row.weightUnit.value_or(QStringLiteral("unit"));
    product.isTaxExempt = row.isTaxExempt;
    const auto known = catalogue.constFind(row.productId);
    // A product gone from the catalogue still gives a usable line; its category, minimum and image
    // keep their defaults.
    if (known != catalogue.constEnd()) {
      product.categoryId = known->categoryId;
      // Editing a restored weighed line still honours the product's minimum.
      product.minSaleQty = known->minSaleQty;
      product.imagePath = known->imagePath;
    }
    // The unit stored with the line wins, so a later catalogue change does not alter a sale in
    // progress. With "g" on the row and "kg" in the catalogue the line gets "g"; with nothing on
    // the row it gets "kg"; with neither, "unit".
    if (row.saleUnit && !row.saleUnit->isEmpty()) product.saleUnit = *row.saleUnit;
    else if (known != catalogue.constEnd() && !known->saleUnit.isEmpty()) product.saleUnit = known->saleUnit;
    else product.saleUnit = QStringLiteral("unit");
    item.product = product;
  }
  item.quantity = row.quantity;
  item.weightQty = row.weightQty;
  item.manualDiscountCents = row.manualDiscountCents;
  item.manualDiscountReason = row.manualDiscountReason;
  item.promoDiscountCents = row.promoDiscountCents;
  return item;
}

}  // namespace

// Ids are made here and not by the database, so a row can refer to another before either is
// inserted, as promotion lines do in closeSale.
QString ActiveSaleLocalDatasource::newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

namespace {

// A new sale starts active, pending synchronisation and with zero amounts; saveCart sets the real
// totals in the same write, while createSale leaves them to a later updateTotals.
db::LocalSalesCompanion newSaleRow(const QString& id, const NewSale& sale, const QDateTime& now) {
  db::LocalSalesCompanion row;
  row.id = id;
  row.storeId = sale.storeId;
  row.deviceId = sale.terminalId;
  row.shiftLocalId = sale.cashSessionId;
  row.status = QStringLiteral("active");
  row.totalCents = 0;
  row.taxCents = 0;
  row.discountCents = 0;
  row.syncStatus = QStringLiteral("pending");
  row.createdAt = now;
  row.updatedAt = now;
  return row;
}

}  // namespace

ActiveSaleLocalDatasource::ActiveSaleLocalDatasource(std::shared_ptr<db::AppDatabase> database)
    : database_(std::move(database)) {}

Future<QString> ActiveSaleLocalDatasource::createSale(const QString& terminalId,
                                                       const std::optional<QString>& cashSessionId,
                                                       const QString& storeId) {
  const auto sale = newSaleRow(newId(), NewSale{terminalId, cashSessionId, storeId}, database_->now());
  return database_->write(kSales, [sale](db::SqliteConnection& c) { return db::LocalSalesDao::createSale(c, sale); });
}

// Replaces the line when an id is given and adds one otherwise. The returned id must be passed
// next time, or the same line would be added again. The sale's totals are not touched, so
// updateTotals has to follow.
Future<QString> ActiveSaleLocalDatasource::upsertItem(const CartItemEntity& item, const QString& saleId,
                                                       const std::optional<QString>& existingItemId) {
  const QString id = existingItemId.value_or(newId());
  const auto row = itemRow(item, id, saleId, database_->now());
  return database_->write(kItems, [row, id](db::SqliteConnection& c) {
    db::LocalSalesDao::upsertSaleItem(c, row);
    return id;
  });
}

Future<void> ActiveSaleLocalDatasource::deleteItem(const QString& itemId) {
  return database_->write(kItems, [itemId](db::SqliteConnection& c) { db::LocalSalesDao::deleteItem(c, itemId); });
}

namespace {

// Sums the discounts and splits the amounts into net, exempt and tax. The result holds only totals
// and updatedAt, which lets closeSale add its own fields to it.
db::LocalSalesCompanion totalsOf(const QList<CartItemEntity>& items, double taxRatePct, const QDateTime& now) {
  // The lines' discounts as they are stored: whole pesos, so the lines add up to the total.
  int64_t discount = 0;
  for (const auto& item : items) discount += item.discountCents();
  const auto breakdown = SaleTaxBreakdown::of(
      items, [](const CartItemEntity& i) { return i.product && i.product->isTaxExempt; }, taxRatePct,
      [](const CartItemEntity& i) { return i.subtotalCents(); });
  db::LocalSalesCompanion changes;
  changes.totalCents = breakdown.totalCents;
  changes.totalNetCents = breakdown.netoCents;
  changes.totalExemptCents = breakdown.exentoCents;
  changes.taxCents = breakdown.ivaCents;
  changes.discountCents = discount;
  changes.updatedAt = now;
  return changes;
}

}  // namespace

Future<void> ActiveSaleLocalDatasource::updateTotals(const QString& saleId, const QList<CartItemEntity>& items,
                                                      double taxRatePct) {
  const auto changes = totalsOf(items, taxRatePct, database_->now());
  return database_->write(kSales, [saleId, changes](db::SqliteConnection& c) {
    db::LocalSalesDao::updateSale(c, saleId, changes);
  });
}

// Saves one cart change in a single write. `upserts` holds just the lines to store, while `items`
// must be the whole cart: changing one line of three writes one row but computes the totals over
// three.
Future<void> ActiveSaleLocalDatasource::saveCart(const CartWrite& write) {
  const QDateTime now = database_->now();
  std::optional<db::LocalSalesCompanion> sale;
  if (write.create) sale = newSaleRow(write.saleId, *write.create, now);
  QList<db::LocalSaleItemsCompanion> rows;
  rows.reserve(write.upserts.size());
  for (const auto& [rowId, item] : write.upserts) rows.append(itemRow(item, rowId, write.saleId, now));
  const auto totals = totalsOf(write.items, write.taxRatePct, now);
  const QStringList deletes = write.deletes;
  const QString saleId = write.saleId;
  return database_->write(kCart, [sale, deletes, rows, saleId, totals](db::SqliteConnection& c) {
    // The order matters: the sale row must exist before its lines and totals are written. Deleting
    // before storing means that an id found in both lists ends up stored.
    if (sale) db::LocalSalesDao::createSale(c, *sale);
    for (const auto& id : deletes) db::LocalSalesDao::deleteItem(c, id);
    for (const auto& row : rows) db::LocalSalesDao::upsertSaleItem(c, row);
    db::LocalSalesDao::updateSale(c, saleId, totals);
  });
}

Future<void> ActiveSaleLocalDatasource::attachToCashSession(const QString& saleId,
                                                             const std::optional<QString>& cashSessionId) {
  db::LocalSalesCompanion changes;
  changes.shiftLocalId = cashSessionId;
  return database_->write(kSales, [saleId, changes](db::SqliteConnection& c) {
    db::LocalSalesDao::updateSale(c, saleId, changes);
  });
}

Future<void> ActiveSaleLocalDatasource::attachToCustomer(const QString& saleId,
                                                          const std::optional<QString>& customerId) {
  return database_->localSalesDao().setCustomer(saleId, customerId);
}

// Takes only the sale's id: payments, promotions and documents are not written here, as they are
// in closeSale.
Future<void> ActiveSaleLocalDatasource::completeSale(const QString& saleId) {
  return database_->localSalesDao().completeSale(saleId, database_->now());
}

Future<void> ActiveSaleLocalDatasource::setDocType(const QString& saleId, SaleDocType docType) {
  return database_->localSalesDao().setDocType(saleId, saleDocTypeCode(docType));
}

namespace {

QList<db::LocalPaymentsCompanion> paymentRows(const QString& saleId, const QList<PaymentEntity>& payments,
                                              const QDateTime& now) {
  QList<db::LocalPaymentsCompanion> rows;
  rows.reserve(payments.size());
  for (const auto& p : payments) {
    db::LocalPaymentsCompanion row;
    // Each call makes new ids, so saving the same payments twice gives rows that cannot be matched
    // by id.
    row.id = ActiveSaleLocalDatasource::newId();
    row.saleId = saleId;
    row.method = p.method;
    row.amountCents = p.amountCents;
    row.changeCents = p.changeCents;
    row.reference = p.reference;
    row.createdAt = now;
    rows.append(row);
  }
  return rows;
}

}  // namespace

Future<void> ActiveSaleLocalDatasource::savePayments(const QString& saleId, const QList<PaymentEntity>& payments) {
  return database_->localPaymentsDao().insertForSale(saleId, paymentRows(saleId, payments, database_->now()));
}

Future<void> ActiveSaleLocalDatasource::voidSale(const QString& saleId) {
  return database_->localSalesDao().voidSale(saleId);
}

// Completes a sale in one write: changed lines, totals and status, promotions, payments and the
// pending document. The closing is captured by value, so the worker does not depend on the
// caller's object, and `now` is read before queueing, so waiting for the worker does not shift the
// time of sale.
Future<void> ActiveSaleLocalDatasource::closeSale(const SaleClosing& closing) {
  const QDateTime now = database_->now();
  // The rows are made on the worker: a long sale under many promotions makes thousands
  // of them, time the screen's thread would otherwise take from its frames.
  auto rows = [closing, now](db::SqliteConnection& c) {
    // The applied promotions as rows: the promotion rows first, then their line rows;
    // their discounts in whole pesos, as the lines' own.
    QList<db::LocalSalePromotionsCompanion> promotions;
    QList<db::LocalSalePromotionItemsCompanion> lines;
    for (const auto& applied : closing.promotions.applied) {
      db::LocalSalePromotionsCompanion row;
      // Kept in a local because the promotion's line rows below refer to it.
      const QString promotionRowId = ActiveSaleLocalDatasource::newId();
      row.id = promotionRowId;
      row.saleId = closing.saleId;
      row.promotionId = applied.promotionId;
      row.name = applied.name;
      row.rewardType = promotionRewardTypeCode(applied.rewardType);
      row.discountCents = wholePesosCents(applied.discountCents);
      row.appliedAt = now;
      promotions.append(row);
      for (const auto& [index, discount] : applied.lines) {
        // The index is a position in the cart and itemDriftIds gives the stored row at that
        // position. With three ids, 0 to 2 are kept and -1 or 3 is skipped; the promotion row
        // keeps its full discount either way.
        if (index < 0 || index >= closing.itemDriftIds.size()) continue;
        db::LocalSalePromotionItemsCompanion line;
        line.id = ActiveSaleLocalDatasource::newId();
        line.salePromotionId = promotionRowId;
        line.saleItemId = closing.itemDriftIds.at(index);
        line.discountCents = wholePesosCents(discount.discountCents);
        line.freeQty = discount.freeQty;
        lines.append(line);
      }
    }
    QList<db::LocalSaleItemsCompanion> lineRows;
    for (const auto& [rowId, item] : closing.lineUpdates) lineRows.append(itemRow(item, rowId, closing.saleId, now));
    // Without items there is nothing to compute, so the totals are left out of the changes instead
    // of being set to zero.
    db::LocalSalesCompanion changes =
        closing.items.isEmpty() ? db::LocalSalesCompanion{} : totalsOf(closing.items, closing.taxRatePct, now);
    changes.shiftLocalId = closing.cashSessionId;
    changes.customerId = closing.customerId;
    changes.status = QStringLiteral("completed");
    changes.soldAt = now;
    changes.docType = saleDocTypeCode(closing.docType);
    // Set again because the branch without items starts from an empty row that has no updatedAt.
    changes.updatedAt = now;
    const QString& saleId = closing.saleId;
    for (const auto& row : lineRows) db::LocalSalesDao::upsertSaleItem(c, row);
    db::LocalSalesDao::updateSale(c, saleId, changes);
    // Runs even when no promotion applies now, so that a repeated closing does not keep those of
    // an earlier attempt.
    db::PromotionsDao::clearForSale(c, saleId);
    if (!promotions.isEmpty()) db::PromotionsDao::savePromotionsForSale(c, promotions, lines);
    // Without payments in the closing, this step leaves alone any that savePayments stored before.
    if (!closing.payments.isEmpty())
      db::LocalPaymentsDao::insertForSale(c, saleId, paymentRows(saleId, closing.payments, now));
    if (closing.pendingBoleta) db::SiiDteLocalDao::insertPending(c, saleId, now);
    // A repeated completion keeps the factura row written the first time.
    if (closing.pendingInvoice && !db::ManualInvoicesDao::getBySaleLocalId(c, saleId))
      db::ManualInvoicesDao::insertPending(c, *closing.pendingInvoice);
  };
  // Both branches give the same function and tables to the database; only one runs, so moving
  // `rows` in each is sound.
  if (closing.syncWithDocument) return database_->writeUnsynced(kClosing, std::move(rows));
  return database_->write(kClosing, std::move(rows));
}

// Looks at the last completed sale alone: once its outcome has been shown the answer is empty,
// even if an older sale was never shown.
Future<std::optional<UnshownSale>> ActiveSaleLocalDatasource::lastUnshownSale() {
  return database_->read([](db::SqliteConnection& c) -> std::optional<UnshownSale> {
    const auto sale = db::LocalSalesDao::lastCompletedSale(c);
    if (!sale || sale->outcomeShown) return std::nullopt;
    // A missing or unknown document code counts as boletaAfecta, so such a sale also looks for its
    // folio among the boletas below.
    UnshownSale out{sale->id, sale->totalCents, saleDocTypeFrom(sale->docType).value_or(SaleDocType::boletaAfecta),
                    std::nullopt};
    if (out.docType == SaleDocType::factura) {
      // The folio is given only once the document is issued; until then the sale is returned
      // without one.
      if (const auto invoice = db::ManualInvoicesDao::getBySaleLocalId(c, sale->id);
          invoice && invoice->status == QLatin1String("issued"))
        out.folio = invoice->folio;
    } else if (out.docType == SaleDocType::boletaAfecta) {
      if (const auto boleta = db::SiiDteLocalDao::get(c, sale->id); boleta && boleta->status == QLatin1String("issued"))
        out.folio = boleta->folio;
    }
    return out;
  });
}

// After this, lastUnshownSale no longer returns the sale.
Future<void> ActiveSaleLocalDatasource::markOutcomeShown(const QString& saleId) {
  return database_->write({QStringLiteral("local_sales")},
                          [saleId](db::SqliteConnection& c) { db::LocalSalesDao::markOutcomeShown(c, saleId); });
}

// Restores the terminal's active sale, or gives nothing when it has none. The sale, its lines and
// their products are read within one database function.
Future<std::optional<ActiveSaleSnapshot>> ActiveSaleLocalDatasource::loadActiveSale(const QString& terminalId) {
  return database_->read([terminalId](db::SqliteConnection& c) -> std::optional<ActiveSaleSnapshot> {
    const auto stored = db::LocalSalesDao::findActiveSale(c, terminalId);
    if (!stored) return std::nullopt;
    QStringList productIds;
    QSet<QString> seen;
    for (const auto& row : stored->items) {
      const bool service = row.serviceId && !row.serviceId->isEmpty();
      // Each product is asked for once: two lines of the same product and one service give a
      // single id. A cart of services alone skips the catalogue query.
      if (!service && !row.productId.isEmpty() && !seen.contains(row.productId)) {
        seen.insert(row.productId);
        productIds.append(row.productId);
      }
    }
    QHash<QString, db::Product> catalogue;
    if (!productIds.isEmpty())
      for (const auto& p : db::ProductsDao::findByIds(c, productIds)) catalogue.insert(p.id, p);
    ActiveSaleSnapshot snapshot;
    snapshot.saleId = stored->sale.id;
    for (const auto& row : stored->items) {
      // Both lists grow together, so position i in one is the same line in the other; closeSale
      // relies on that match to link promotion discounts to stored rows.
      snapshot.items.append(cartItemOf(row, catalogue));
      snapshot.itemDriftIds.append(row.id);
    }
    return std::optional<ActiveSaleSnapshot>(snapshot);
  });
}

const Provider<ActiveSaleLocalDatasource> activeSaleLocalDatasourceProvider{
    [](Scope& scope) { return std::make_shared<ActiveSaleLocalDatasource>(scope.read(db::appDatabaseProvider)); },
    "activeSaleLocalDatasourceProvider"};

}  // namespace morvia
