#pragma once
// The customer register as the screens use it: the repository over the server's
// customer service and one use case per operation. Customers live on the server only;
// nothing here writes the local table.
#include "features/customers/domain/customer_types.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>
#include <optional>

namespace morvia {

class CustomerRepository {
 public:
  virtual ~CustomerRepository() = default;
  // The first page of `pageSize` customers matching `search`; `clientType` none for both.
  [[nodiscard]] virtual Future<CustomerPage> listCustomers(int pageSize, const QString& search,
                                                            const std::optional<QString>& clientType) = 0;
  [[nodiscard]] virtual Future<CustomerEntity> createCustomer(const CustomerFields& fields) = 0;
  [[nodiscard]] virtual Future<CustomerEntity> updateCustomer(const QString& id, const CustomerFields& fields,
                                                               bool active) = 0;
  // The server deactivates the customer.
  [[nodiscard]] virtual Future<void> deleteCustomer(const QString& id) = 0;
};

// The use cases: one operation each, `call`, on the repository they are built with.
class CustomerUseCase {
 public:
  explicit CustomerUseCase(std::shared_ptr<CustomerRepository> repository) : repository_(std::move(repository)) {}

 protected:
  std::shared_ptr<CustomerRepository> repository_;
};

// The 50 first customers matching a text: the list never asks for a further page.
class ListCustomers : public CustomerUseCase {
 public:
  static constexpr int kPageSize = 50;
  using CustomerUseCase::CustomerUseCase;
  [[nodiscard]] Future<CustomerPage> call(const QString& search, const std::optional<QString>& clientType) const {
    return repository_->listCustomers(kPageSize, search, clientType);
  }
};

class CreateCustomer : public CustomerUseCase {
 public:
  using CustomerUseCase::CustomerUseCase;
  [[nodiscard]] Future<CustomerEntity> call(const CustomerFields& fields) const {
    return repository_->createCustomer(fields);
  }
};

class UpdateCustomer : public CustomerUseCase {
 public:
  using CustomerUseCase::CustomerUseCase;
  [[nodiscard]] Future<CustomerEntity> call(const QString& id, const CustomerFields& fields, bool active) const {
    return repository_->updateCustomer(id, fields, active);
  }
};

class DeleteCustomer : public CustomerUseCase {
 public:
  using CustomerUseCase::CustomerUseCase;
  [[nodiscard]] Future<void> call(const QString& id) const { return repository_->deleteCustomer(id); }
};

}  // namespace morvia
