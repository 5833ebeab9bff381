#pragma once
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "features/settings/domain/org_entity.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia {

class ApiClients;

// A refused organisation call: the shared Spanish text of its gRPC status.
class OrgException : public Failure {
 public:
  using Failure::Failure;
};

// The organisation of the session (the server reads it from the session token).
class OrgGrpcDatasource {
 public:
  explicit OrgGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  virtual ~OrgGrpcDatasource() = default;

  // "/organization.OrganizationService/GetOrganization" with an empty request.
  [[nodiscard]] virtual QFuture<OrgEntity> getOrganization() const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

std::shared_ptr<OrgGrpcDatasource> makeOrgGrpcDatasource(Scope& scope);
inline const Provider<OrgGrpcDatasource> orgGrpcDatasourceProvider{makeOrgGrpcDatasource, "orgGrpcDatasourceProvider"};

}  // namespace morvia
