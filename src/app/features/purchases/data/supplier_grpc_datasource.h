#pragma once
// The client of the server's supplier service: one call per operation on a fresh stub,
// every gRPC refusal replaced by the SupplierException of its status.
#include "features/purchases/domain/supplier_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia {

class ApiClients;

class SupplierGrpcDatasource {
 public:
  explicit SupplierGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  // The first page of `pageSize` suppliers matching `search`, in the server's order.
  [[nodiscard]] Future<SupplierListResult> listSuppliers(int pageSize, const QString& search = {}) const;
  // Absent texts go as empty ones; a new supplier is active.
  [[nodiscard]] Future<SupplierEntity> createSupplier(const SupplierFields& fields) const;
  [[nodiscard]] Future<SupplierEntity> updateSupplier(const QString& id, const SupplierFields& fields, bool active) const;
  [[nodiscard]] Future<void> deleteSupplier(const QString& id) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

}  // namespace morvia
