/*
 * Connects the settings domain to the server: a repository that hands each operation to the gRPC
 * datasource, and the providers through which the use cases are obtained. Building a use case
 * reads the repository provider, whose builder reads the datasource provider, so one scope read
 * assembles the whole chain. Nothing is cached or translated on the way, so a future comes back
 * just as the datasource made it, failure included.
 */
#pragma once
#include "core/providers/scope.h"
#include "features/settings/data/settings_grpc_datasource.h"
#include "features/settings/domain/settings_repository.h"
#include "platform/future.h"

namespace morvia {

// Forwards every call to the server unchanged.
class SettingsRepositoryImpl final : public SettingsRepository {
 public:
  // The datasource is shared, not copied, and must not be null: the methods dereference it without
  // a check.
  explicit SettingsRepositoryImpl(std::shared_ptr<SettingsGrpcDatasource> remote) : remote_(std::move(remote)) {}
  [[nodiscard]] Future<OrgEntity> getOrganization() override { return remote_->getOrganization(); }
  [[nodiscard]] Future<OrgEntity> updateOrganization(const OrgEntity& org) override { return remote_->updateOrganization(org); }
  [[nodiscard]] Future<OrgSettingsEntity> getOrgSettings() override { return remote_->getOrgSettings(); }
  [[nodiscard]] Future<OrgSettingsEntity> updateOrgSettings(const OrgSettingsEntity& settings) override {
    return remote_->updateOrgSettings(settings);
  }
  [[nodiscard]] Future<QList<StoreEntity>> listStores() override { return remote_->listStores(); }
  [[nodiscard]] Future<StoreEntity> createStore(const StoreEntity& store) override { return remote_->createStore(store); }
  [[nodiscard]] Future<StoreEntity> updateStore(const StoreEntity& store) override { return remote_->updateStore(store); }
  [[nodiscard]] Future<void> deleteStore(const QString& id) override { return remote_->deleteStore(id); }

 private:
  std::shared_ptr<SettingsGrpcDatasource> remote_;
};

// Typed as the interface, so the use cases depend on SettingsRepository alone and the
// implementation can be changed in this one place.
inline const Provider<SettingsRepository> settingsRepositoryProvider{
    [](Scope& scope) -> std::shared_ptr<SettingsRepository> {
      return std::make_shared<SettingsRepositoryImpl>(scope.read(settingsGrpcDatasourceProvider));
    },
    "settingsRepositoryProvider"};

// One provider per use case, each over the repository.
template <class UseCase>
std::shared_ptr<UseCase> makeSettingsUseCase(Scope& scope) {
  // The braces fill the use case's single member, the repository. A use case that needs anything
  // more cannot be built by this template and wants its own builder.
  return std::make_shared<UseCase>(UseCase{scope.read(settingsRepositoryProvider)});
}
// As an inline variable this is one object for the whole program; a plain const in a header would
// give each including source its own provider.
inline const Provider<GetOrganization> getOrganizationProvider{makeSettingsUseCase<GetOrganization>,
                                                               "getOrganizationProvider"};
inline const Provider<UpdateOrganization> updateOrganizationProvider{makeSettingsUseCase<UpdateOrganization>,
                                                                     "updateOrganizationProvider"};
inline const Provider<GetOrgSettings> getOrgSettingsProvider{makeSettingsUseCase<GetOrgSettings>,
                                                             "getOrgSettingsProvider"};
inline const Provider<UpdateOrgSettings> updateOrgSettingsProvider{makeSettingsUseCase<UpdateOrgSettings>,
                                                                   "updateOrgSettingsProvider"};
inline const Provider<ListStores> listStoresProvider{makeSettingsUseCase<ListStores>, "listStoresProvider"};
inline const Provider<CreateStore> createStoreProvider{makeSettingsUseCase<CreateStore>, "createStoreProvider"};
inline const Provider<UpdateStore> updateStoreProvider{makeSettingsUseCase<UpdateStore>, "updateStoreProvider"};
inline const Provider<DeleteStore> deleteStoreProvider{makeSettingsUseCase<DeleteStore>, "deleteStoreProvider"};

}  // namespace morvia
