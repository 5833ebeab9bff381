#pragma once
// The upload of completed sales: one CreateSale call per sale still pending or failed,
// oldest first, with its lines, payments and applied promotions. An upload only marks
// rows (synced, failed, or synced as a conflict); it never deletes or rewrites what the
// cashier recorded, so a pass cut short at any point loses nothing.
#include "core/providers/scope.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>

namespace morvia {

namespace db {
class AppDatabase;
struct LocalSaleItem;
}  // namespace db

class SaleGrpcDatasource;
struct CartItemEntity;

// A stored sale line as the counter's cart line: a service line when it names a
// service, a product line otherwise.
CartItemEntity saleRowToCartItem(const db::LocalSaleItem& row);

class SaleSyncService : public QObject {
 public:
  SaleSyncService(std::shared_ptr<db::AppDatabase> database, std::shared_ptr<SaleGrpcDatasource> sales);

  // True when the pass went through every pending sale (or there was none); false when
  // it stopped because the server could not be reached. A failed sale never makes it
  // fail.
  [[nodiscard]] Future<bool> syncPending();

 private:
  struct Pass;
  [[nodiscard]] Future<bool> uploadFrom(std::shared_ptr<Pass> pass, int index);

  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<SaleGrpcDatasource> sales_;
};

extern const Provider<SaleSyncService> saleSyncServiceProvider;

}  // namespace morvia
