/*
 * Asks the server for its cities and turns each wire item into an entity with a code and a name,
 * both passed through cappedFromWire.
 */
#include "features/customers/data/city_grpc_datasource.h"

#include "core/grpc/clients/city_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/session/api_clients.h"
#include "core/utils/wire_text.h"

namespace morvia {

Future<QList<CityEntity>> CityGrpcDatasource::listCities() const {
  return mappedCall(clients_->make<CityServiceClient>().listCities(city::ListCitiesRequest()), keepCallFailure,
                    [](const city::ListCitiesResponse& answer) {
                      QList<CityEntity> out;
                      // The answer's order is kept and nothing is filtered out; an answer without
                      // cities gives an empty list, not a failure.
                      for (const auto& item : answer.cities())
                        out.append({cappedFromWire(item.code()), cappedFromWire(item.name())});
                      return out;
                    });
}

const Provider<CityGrpcDatasource> cityGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<CityGrpcDatasource>(scope.read(apiClientsProvider)); },
    "cityGrpcDatasourceProvider"};

}  // namespace morvia
