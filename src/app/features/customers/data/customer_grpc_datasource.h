#pragma once
// The client of the server's customer service: list, create, update and delete for the
// back office and the lookup by RUT (the sync engine's pull reads the same messages on
// its own). No request names the organisation: the server takes it from the session.
#include "core/providers/scope.h"
#include "features/customers/domain/customer_types.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>
#include <optional>

namespace morvia {

class ApiClients;

namespace customer {
class CustomerItem;
}

// The server's customer as an entity: empty optional texts become absent, an update
// time that does not parse is absent.
CustomerEntity customerItemToEntity(const customer::CustomerItem& item);

// Every call fails with a CustomerException for a gRPC status (throwCustomerFailureFor);
// other failures pass unchanged.
class CustomerGrpcDatasource {
 public:
  explicit CustomerGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  // Always the first page; `clientType` none asks for both types.
  [[nodiscard]] Future<CustomerPage> listCustomers(int pageSize, const QString& search,
                                                    const std::optional<QString>& clientType) const;
  [[nodiscard]] Future<CustomerEntity> createCustomer(const CustomerFields& fields) const;
  [[nodiscard]] Future<CustomerEntity> updateCustomer(const QString& id, const CustomerFields& fields,
                                                       bool active) const;
  [[nodiscard]] Future<void> deleteCustomer(const QString& id) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<CustomerGrpcDatasource> customerGrpcDatasourceProvider;

}  // namespace morvia
