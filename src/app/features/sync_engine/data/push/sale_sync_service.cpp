#include "features/sync_engine/data/push/sale_sync_service.h"

#include "core/providers/future_steps.h"
#include "core/utils/money.h"
#include "database/app_database.h"
#include "database/daos/local_sales_dao.h"
#include "database/daos/promotions_dao.h"
#include "database/database_providers.h"
#include "features/pos/data/sale_grpc_datasource.h"
#include "features/pos/domain/sale_exceptions.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>

namespace morvia {

namespace {

const QString kSaleConflictPrefix = QStringLiteral("conflict-");

// How one sale's upload ended, for the pass.
enum class SaleUploadOutcome { sent, unreachable, skipped };

// Everything the request of one sale needs besides its head and lines.
struct SaleUploadExtras {
  QList<db::LocalPayment> payments;
  QList<db::LocalSalePromotion> promotions;
  QList<db::LocalSalePromotionItem> promotionLines;
};

SaleUploadExtras readUploadExtras(db::SqliteConnection& c, const QString& saleId) {
  SaleUploadExtras extras;
  extras.payments = db::LocalPaymentsDao::getBySale(c, saleId);
  extras.promotions = db::PromotionsDao::forSale(c, saleId);
  if (!extras.promotions.isEmpty()) {
    QStringList ids;
    for (const auto& promotion : extras.promotions) ids << promotion.id;
    extras.promotionLines = db::PromotionsDao::linesFor(c, ids);
  }
  return extras;
}

// The applied promotions with their lines pointing at positions in the sale's line
// list; a promotion line whose sale line is gone is left out of its promotion. Their
// discounts go in whole pesos, as the lines' own (a sale stored by an earlier version
// may hold cents there).
QList<AppliedSalePromotion> appliedPromotions(const SaleUploadExtras& extras, const QList<db::LocalSaleItem>& items) {
  QHash<QString, int> positionOf;
  for (int i = 0; i < items.size(); ++i) positionOf.insert(items[i].id, i);
  QList<AppliedSalePromotion> applied;
  for (const auto& promotion : extras.promotions) {
    AppliedSalePromotion out{promotion.promotionId, promotion.name, promotion.rewardType,
                             wholePesosCents(promotion.discountCents), {}};
    for (const auto& line : extras.promotionLines) {
      if (line.salePromotionId != promotion.id) continue;
      const auto position = positionOf.constFind(line.saleItemId);
      if (position == positionOf.constEnd()) continue;
      out.lines.append({*position, wholePesosCents(line.discountCents), line.freeQty});
    }
    applied.append(std::move(out));
  }
  return applied;
}

SaleUpload saleUploadOf(const db::LocalSaleWithItems& row, const SaleUploadExtras& extras) {
  const db::LocalSale& sale = row.sale;
  SaleUpload upload;
  upload.localId = sale.id;
  upload.deviceId = sale.deviceId;
  upload.customerId = sale.customerId;
  upload.shiftLocalId = sale.shiftLocalId;
  upload.soldAt = sale.soldAt.value_or(sale.createdAt);
  upload.totalCents = sale.totalCents;
  upload.totalNetCents = sale.totalNetCents;
  upload.totalExemptCents = sale.totalExemptCents;
  upload.taxCents = sale.taxCents;
  // The lines as their document states them, and the sale's discount as their sum: the
  // lines then add up to the total whatever the stored rows carry.
  upload.discountCents = 0;
  for (const auto& item : row.items) {
    upload.items.append(saleRowToCartItem(item).inWholePesos());
    upload.discountCents += upload.items.constLast().discountCents();
  }
  for (const auto& payment : extras.payments)
    upload.payments.append(PaymentEntity{payment.method, payment.amountCents, 0, payment.reference});
  upload.promotions = appliedPromotions(extras, row.items);
  return upload;
}

}  // namespace

CartItemEntity saleRowToCartItem(const db::LocalSaleItem& row) {
  CartItemEntity item;
  const bool weighed = row.weightQty.has_value();
  if (row.serviceId && !row.serviceId->isEmpty()) {
    ServiceEntity service;
    service.id = *row.serviceId;
    service.name = row.serviceName.value_or(QString());
    service.unitPriceCents = row.unitPriceCents;
    service.taxRatePct = 19;
    service.active = true;
    service.pricingMode = weighed ? QStringLiteral("hourly") : QStringLiteral("fixed");
    service.netPriceCents = 0;
    item.service = std::move(service);
  } else {
    ProductEntity product;
    product.id = row.productId;
    product.sku = row.productSku;
    product.name = row.productName;
    product.unitPriceCents = row.unitPriceCents;
    product.taxRatePct = 19;
    product.active = true;
    product.saleType = weighed ? QStringLiteral("weight") : QStringLiteral("unit");
    product.priceUnit = row.weightUnit.value_or(QStringLiteral("unit"));
    product.stockUnit = QStringLiteral("unit");
    product.saleUnit = QStringLiteral("unit");
    product.isPinned = false;
    product.netPriceCents = 0;
    product.isTaxExempt = row.isTaxExempt;
    product.isPack = false;
    item.product = std::move(product);
  }
  item.quantity = row.quantity;
  item.weightQty = row.weightQty;
  item.manualDiscountCents = row.manualDiscountCents;
  item.manualDiscountReason = row.manualDiscountReason;
  item.promoDiscountCents = row.promoDiscountCents;
  return item;
}

struct SaleSyncService::Pass {
  QList<db::LocalSaleWithItems> sales;
};

SaleSyncService::SaleSyncService(std::shared_ptr<db::AppDatabase> database, std::shared_ptr<SaleGrpcDatasource> sales)
    : database_(std::move(database)), sales_(std::move(sales)) {}

Future<bool> SaleSyncService::syncPending() {
  return thenOnUi(database_->localSalesDao().findPendingSales(), this, [this](QList<db::LocalSaleWithItems> sales) {
    auto pass = std::make_shared<Pass>();
    pass->sales = std::move(sales);
    return uploadFrom(pass, 0);
  });
}

Future<bool> SaleSyncService::uploadFrom(std::shared_ptr<Pass> pass, int index) {
  if (index >= pass->sales.size()) return readyFuture(true);
  const db::LocalSaleWithItems& row = pass->sales[index];
  if (row.sale.status != QLatin1String("completed")) return uploadFrom(pass, index + 1);
  const QString saleId = row.sale.id;

  // Reading the extras, the call and the mark form one guarded step: whatever fails in
  // it decides only this sale's mark.
  QFuture<QString> sent = thenOnUi(
      database_->read([saleId](db::SqliteConnection& c) { return readUploadExtras(c, saleId); }), this,
      [this, pass, index](SaleUploadExtras extras) {
        // An answer without the server's id is not a registered sale: it stays unsent.
        return sales_->createSale(saleUploadOf(pass->sales[index], extras))
            .then(QtFuture::Launch::Sync, [](const QString& serverId) {
              if (serverId.trimmed().isEmpty())
                throw SaleException(QStringLiteral("El servidor no devolvió el identificador de la venta."), 0);
              return serverId;
            });
      });
  QFuture<SaleUploadOutcome> marked = thenOnUi(
      std::move(sent), this,
      [this, saleId](QString serverId) {
        return thenOnUi(database_->localSalesDao().markSynced(saleId, serverId), this,
                        [] { return SaleUploadOutcome::sent; });
      },
      [this, saleId](const Failure& failure) -> Future<SaleUploadOutcome> {
        // The server already holds this sale (an earlier answer was lost): it counts as
        // sent, under an id that says so.
        if (failure.is<SaleConflictException>())
          return thenOnUi(database_->localSalesDao().markSynced(saleId, kSaleConflictPrefix + saleId), this,
                          [] { return SaleUploadOutcome::sent; });
        const bool unreachable = SaleException::isUnreachable(failure);
        qDebug().noquote() << QStringLiteral("SaleSyncService: venta ") + saleId +
                                  QStringLiteral(" falló, queda pendiente: ") + failure.message();
        return thenOnUi(database_->localSalesDao().markFailed(saleId), this, [unreachable] {
          return unreachable ? SaleUploadOutcome::unreachable : SaleUploadOutcome::skipped;
        });
      });
  return thenOnUi(
      std::move(marked), this,
      [this, pass, index](SaleUploadOutcome outcome) -> Future<bool> {
        if (outcome == SaleUploadOutcome::unreachable) return readyFuture(false);
        return uploadFrom(pass, index + 1);
      },
      [this, pass, index](const Failure& failure) -> Future<bool> {
        // Even the mark could not be written: the sale keeps its state and is taken
        // again by the next pass.
        qDebug().noquote() << QStringLiteral("SaleSyncService: no se pudo marcar la venta ") +
                                  pass->sales[index].sale.id + QStringLiteral(": ") + failure.message();
        return uploadFrom(pass, index + 1);
      });
}

const Provider<SaleSyncService> saleSyncServiceProvider{
    [](Scope& scope) {
      return std::make_shared<SaleSyncService>(scope.read(db::appDatabaseProvider),
                                               scope.read(saleGrpcDatasourceProvider));
    },
    "saleSyncServiceProvider"};

}  // namespace morvia
