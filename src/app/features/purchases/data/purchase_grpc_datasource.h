#pragma once
// The client of the server's purchase service: one call per operation on a fresh stub,
// answers mapped to the purchase entities, every gRPC refusal replaced by the
// PurchaseException of its status (other failures, such as an unreadable order date,
// pass unchanged). It keeps nothing between calls.
#include "features/purchases/domain/purchase_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia {

class ApiClients;

class PurchaseGrpcDatasource {
 public:
  explicit PurchaseGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  virtual ~PurchaseGrpcDatasource() = default;

  // The first page of 50 orders; empty texts are sent as they are.
  [[nodiscard]] Future<PurchaseListResult> listPurchases(const QString& search, const QString& status,
                                                          const QString& storeId) const;
  [[nodiscard]] Future<PurchaseDetailEntity> getPurchase(const QString& id) const;
  // The server gives the first status; a new order has no invoice dates or amount yet.
  [[nodiscard]] Future<PurchaseDetailEntity> createPurchase(const NewPurchase& order) const;
  // Sends the whole order; the paid date is only ever set by markInvoicePaid.
  [[nodiscard]] Future<PurchaseDetailEntity> updatePurchase(const PurchaseUpdate& order) const;
  [[nodiscard]] Future<void> deletePurchase(const QString& id) const;
  // Marks the supplier invoice paid on `paidAt`, or unpaid again without a date. The
  // amount is the server's: the terminal sends 0.
  [[nodiscard]] Future<PurchaseDetailEntity> markInvoicePaid(const QString& id, const std::optional<QDate>& paidAt) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

}  // namespace morvia
