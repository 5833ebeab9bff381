/*
 * Abstract boundary between the order screens and the purchase service. The operations return
 * futures, so a caller has to wait for the result before using it. Creating and updating both give
 * back the order's detail, while deleting reports only that it finished.
 */
#pragma once
// What the order screens call; the implementation forwards to the purchase client.
#include "features/purchases/domain/purchase_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>

namespace morvia {

class PurchaseRepository {
 public:
  virtual ~PurchaseRepository() = default;
  [[nodiscard]] virtual Future<PurchaseListResult> listPurchases(const QString& search, const QString& status,
                                                                  const QString& storeId) = 0;
  [[nodiscard]] virtual Future<PurchaseDetailEntity> getPurchase(const QString& id) = 0;
  [[nodiscard]] virtual Future<PurchaseDetailEntity> createPurchase(const NewPurchase& order) = 0;
  [[nodiscard]] virtual Future<PurchaseDetailEntity> updatePurchase(const PurchaseUpdate& order) = 0;
  [[nodiscard]] virtual Future<void> deletePurchase(const QString& id) = 0;
};

}  // namespace morvia
