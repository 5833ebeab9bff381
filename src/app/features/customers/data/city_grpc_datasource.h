#pragma once
// The server's city list, which the cities sync copies into the local table. It maps no
// errors: a failed call reaches the caller as the transport reports it.
#include "core/providers/scope.h"
#include "features/customers/domain/customer_types.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

#include <memory>

namespace morvia {

class ApiClients;

class CityGrpcDatasource {
 public:
  explicit CityGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  // "/city.CityService/ListCities": the cities in the server's order.
  [[nodiscard]] Future<QList<CityEntity>> listCities() const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<CityGrpcDatasource> cityGrpcDatasourceProvider;

}  // namespace morvia
