#pragma once
// The organisation's reference data on the server: its parameters, the activity codes
// and the cities. None of them maps errors: a failed call reaches the caller as the
// transport reports it.
#include "core/providers/scope.h"
#include "database/daos/parameters_dao.h"
#include "domain/catalog_entities.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace morvia {

class ApiClients;

struct CityEntity {
  QString code;
  QString name;
  friend bool operator==(const CityEntity&, const CityEntity&) = default;
};

class ParametersGrpcDatasource {
 public:
  explicit ParametersGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  // "/parameters.ParametersService/GetParameters" with an empty request.
  [[nodiscard]] QFuture<db::RemoteParameters> getParameters() const;
  // "/parameters.ParametersService/UpdateParameters" with the four values; gives what
  // the server stored.
  [[nodiscard]] QFuture<db::RemoteParameters> updateParameters(const db::RemoteParameters& parameters) const;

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

class CityGrpcDatasource {
 public:
  explicit CityGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  // "/city.CityService/ListCities": the cities in the server's order.
  [[nodiscard]] QFuture<QList<CityEntity>> listCities() const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<ParametersGrpcDatasource> parametersGrpcDatasourceProvider;
extern const Provider<ActecoGrpcDatasource> actecoGrpcDatasourceProvider;
extern const Provider<CityGrpcDatasource> cityGrpcDatasourceProvider;

}  // namespace morvia
