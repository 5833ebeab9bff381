#pragma once
// The organisation's reference data on the server: its parameters and the activity
// codes (the cities are the customer register's). Neither maps errors: a failed call
// reaches the caller as the transport reports it.
#include "core/providers/scope.h"
#include "database/daos/parameters_dao.h"
#include "domain/catalog_entities.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace morvia {

class ApiClients;

class ParametersGrpcDatasource {
 public:
  explicit ParametersGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  // "/parameters.ParametersService/GetParameters" with an empty request.
  [[nodiscard]] QFuture<db::RemoteParameters> getParameters() const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

class ActecoGrpcDatasource {
 public:
  explicit ActecoGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  // "/acteco.ActecoService/ListActeco": the codes in the server's order.
  [[nodiscard]] QFuture<QList<ActecoEntity>> listActeco() const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<ParametersGrpcDatasource> parametersGrpcDatasourceProvider;
extern const Provider<ActecoGrpcDatasource> actecoGrpcDatasourceProvider;

}  // namespace morvia
