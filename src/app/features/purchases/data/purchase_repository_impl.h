/*
 * Stands between the purchase repository interface and the gRPC datasource, passing arguments,
 * futures and failures through unchanged. It adds no caching, retries or checks, so whatever the
 * datasource throws or returns reaches the caller as it is.
 */
#pragma once
#include "features/purchases/data/purchase_grpc_datasource.h"
#include "features/purchases/domain/purchase_repository.h"
#include "platform/future.h"

namespace morvia {

class PurchaseRepositoryImpl : public PurchaseRepository {
 public:
  // The source must not be null, since the methods dereference it without a check.
  explicit PurchaseRepositoryImpl(std::shared_ptr<const PurchaseGrpcDatasource> source) : source_(std::move(source)) {}

  [[nodiscard]] Future<PurchaseListResult> listPurchases(const QString& search, const QString& status,
                                                          const QString& storeId) override {
    return source_->listPurchases(search, status, storeId);
  }
  [[nodiscard]] Future<PurchaseDetailEntity> getPurchase(const QString& id) override { return source_->getPurchase(id); }
  [[nodiscard]] Future<PurchaseDetailEntity> createPurchase(const NewPurchase& order) override {
    return source_->createPurchase(order);
  }
  [[nodiscard]] Future<PurchaseDetailEntity> updatePurchase(const PurchaseUpdate& order) override {
    return source_->updatePurchase(order);
  }
  [[nodiscard]] Future<void> deletePurchase(const QString& id) override { return source_->deletePurchase(id); }

 private:
  // Shared, so the datasource may serve other holders too, and const, so only its const operations
  // can be called from here.
  std::shared_ptr<const PurchaseGrpcDatasource> source_;
};

}  // namespace morvia
