#pragma once
// The organisation's reference data on the server: its parameters and the activity
// codes (the cities are the customer register's). Neither maps errors: a failed call
// reaches the caller as the transport reports it.
#include "core/providers/scope.h"
#include "database/daos/parameters_dao.h"
#include "domain/catalog_entities.h"
#include "platform/future.h"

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
  [[nodiscard]] Future<db::RemoteParameters> getParameters() const;
  // "/parameters.ParametersService/UpdateParameters" with the four values; gives what
  // the server stored.
  [[nodiscard]] Future<db::RemoteParameters> updateParameters(const db::RemoteParameters& parameters) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

class ActecoGrpcDatasource {
 public:
  explicit ActecoGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  // "/acteco.ActecoService/ListActeco": the codes in the server's order.
  [[nodiscard]] Future<QList<ActecoEntity>> listActeco() const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<ParametersGrpcDatasource> parametersGrpcDatasourceProvider;
extern const Provider<ActecoGrpcDatasource> actecoGrpcDatasourceProvider;

}  // namespace morvia
