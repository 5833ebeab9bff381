/*
 * Fetches the session's organisation and turns the answer into an OrgEntity, or its failure into
 * an OrgException.
 */
#include "features/settings/data/org_grpc_datasource.h"

#include "core/grpc/clients/organization_service_client.h"
#include "core/grpc/grpc_error.h"
#include "core/session/api_clients.h"

namespace morvia {

std::shared_ptr<OrgGrpcDatasource> makeOrgGrpcDatasource(Scope& scope) {
  return std::make_shared<OrgGrpcDatasource>(scope.read(apiClientsProvider));
}

QFuture<OrgEntity> OrgGrpcDatasource::getOrganization() const {
  // The continuation captures nothing from this object, so it doesn't depend on the datasource's
  // lifetime.
  return clients_->make<OrganizationServiceClient>()
      .getOrganization(organization::GetOrganizationRequest())
      .then(QtFuture::Launch::Sync, [](QFuture<organization::GetOrganizationResponse> done) {
        // Must come before result(), which would otherwise rethrow the call's own exception
        // instead of an OrgException.
        rethrowCallFailure<OrgException>(done);
        const organization::GetOrganizationResponse answer = done.result();
        return OrgEntity{QString::fromStdString(answer.id()), QString::fromStdString(answer.name()),
                         QString::fromStdString(answer.tax_id()), QString::fromStdString(answer.avatar_path())};
      });
}

}  // namespace morvia
