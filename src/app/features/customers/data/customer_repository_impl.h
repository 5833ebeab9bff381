/*
 * Connects the repository interface that the use cases call to the gRPC datasource, so that they
 * need not know where customers come from.
 */
#pragma once
// The repository over the customer client: every operation forwarded unchanged.
#include "features/customers/data/customer_grpc_datasource.h"
#include "features/customers/domain/customer_repository.h"
#include "platform/future.h"

namespace morvia {

// Adds no cache, retry or error handling: a call here is one datasource call, and its failure
// reaches the use case as a CustomerException or whatever the datasource passed on.
class CustomerRepositoryImpl final : public CustomerRepository {
 public:
  explicit CustomerRepositoryImpl(std::shared_ptr<CustomerGrpcDatasource> datasource)
      : datasource_(std::move(datasource)) {}

  [[nodiscard]] Future<CustomerPage> listCustomers(int pageSize, const QString& search,
                                                    const std::optional<QString>& clientType) override {
    return datasource_->listCustomers(pageSize, search, clientType);
  }
  [[nodiscard]] Future<CustomerEntity> createCustomer(const CustomerFields& fields) override {
    return datasource_->createCustomer(fields);
  }
  [[nodiscard]] Future<CustomerEntity> updateCustomer(const QString& id, const CustomerFields& fields,
                                                       bool active) override {
    return datasource_->updateCustomer(id, fields, active);
  }
  [[nodiscard]] Future<void> deleteCustomer(const QString& id) override { return datasource_->deleteCustomer(id); }

 private:
  // Must not be null, since every operation goes through it.
  std::shared_ptr<CustomerGrpcDatasource> datasource_;
};

}  // namespace morvia
