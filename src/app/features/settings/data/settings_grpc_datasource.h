#pragma once
// The organisation and its settings on the server (OrganizationService). Requests carry
// no organisation: the server answers for the organisation of the session token. A
// refused call fails with a SettingsException holding the Spanish text of its status;
// any other failure passes unchanged.
#include "core/providers/scope.h"
#include "features/device/domain/entities/store_entity.h"
#include "features/settings/domain/org_entity.h"
#include "features/settings/domain/org_settings_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

#include <memory>

namespace morvia {

class ApiClients;

class SettingsGrpcDatasource {
 public:
  explicit SettingsGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  virtual ~SettingsGrpcDatasource() = default;

  [[nodiscard]] virtual Future<OrgEntity> getOrganization() const;
  // Sends the name, tax id and avatar path (not the id); gives the stored organisation.
  [[nodiscard]] virtual Future<OrgEntity> updateOrganization(const OrgEntity& org) const;
  [[nodiscard]] virtual Future<OrgSettingsEntity> getOrgSettings() const;
  // Sends every field; the answer keeps the argument's organisation id.
  [[nodiscard]] virtual Future<OrgSettingsEntity> updateOrgSettings(const OrgSettingsEntity& settings) const;
  // "/store.StoreService/GetStoresByOrg": the organisation's stores in the server's order.
  [[nodiscard]] virtual Future<QList<StoreEntity>> listStores() const;
  // Sends the name, address, commune and city (the server gives the id and price list).
  [[nodiscard]] virtual Future<StoreEntity> createStore(const StoreEntity& store) const;
  // Sends the id and the four edited texts; gives the stored store.
  [[nodiscard]] virtual Future<StoreEntity> updateStore(const StoreEntity& store) const;
  [[nodiscard]] virtual Future<void> deleteStore(const QString& id) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

extern const Provider<SettingsGrpcDatasource> settingsGrpcDatasourceProvider;

}  // namespace morvia
