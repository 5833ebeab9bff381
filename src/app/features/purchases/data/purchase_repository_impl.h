#pragma once
#include "features/purchases/data/purchase_grpc_datasource.h"
#include "features/purchases/domain/purchase_repository.h"

namespace morvia {

class PurchaseRepositoryImpl : public PurchaseRepository {
 public:
  explicit PurchaseRepositoryImpl(std::shared_ptr<const PurchaseGrpcDatasource> source) : source_(std::move(source)) {}

  [[nodiscard]] QFuture<PurchaseListResult> listPurchases(const QString& search, const QString& status,
                                                          const QString& storeId) override {
    return source_->listPurchases(search, status, storeId);
  }
  [[nodiscard]] QFuture<PurchaseDetailEntity> getPurchase(const QString& id) override { return source_->getPurchase(id); }
  [[nodiscard]] QFuture<PurchaseDetailEntity> createPurchase(const NewPurchase& order) override {
    return source_->createPurchase(order);
  }
  [[nodiscard]] QFuture<PurchaseDetailEntity> updatePurchase(const PurchaseUpdate& order) override {
    return source_->updatePurchase(order);
  }
  [[nodiscard]] QFuture<void> deletePurchase(const QString& id) override { return source_->deletePurchase(id); }

 private:
  std::shared_ptr<const PurchaseGrpcDatasource> source_;
};

}  // namespace morvia
