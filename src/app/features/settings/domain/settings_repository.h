/*
 * Declares the asynchronous contract for reading and changing the organisation, its settings and
 * its stores, and wraps each operation in a small struct with a call method. A call goes straight
 * to the shared repository with no check or state in between, so validation belongs to the caller
 * and failures arrive as the repository gives them.
 */
#pragma once
// The organisation and its settings, and one use case per operation.
#include "features/device/domain/entities/store_entity.h"
#include "features/settings/domain/org_entity.h"
#include "features/settings/domain/org_settings_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

#include <memory>

namespace morvia {

class SettingsRepository {
 public:
  virtual ~SettingsRepository() = default;
  [[nodiscard]] virtual Future<OrgEntity> getOrganization() = 0;
  [[nodiscard]] virtual Future<OrgEntity> updateOrganization(const OrgEntity& org) = 0;
  [[nodiscard]] virtual Future<OrgSettingsEntity> getOrgSettings() = 0;
  // Answers with an entity rather than bare success: SettingsNotifier puts the answer, not what it
  // sent, into its state and the local row.
  [[nodiscard]] virtual Future<OrgSettingsEntity> updateOrgSettings(const OrgSettingsEntity& settings) = 0;
  [[nodiscard]] virtual Future<QList<StoreEntity>> listStores() = 0;
  [[nodiscard]] virtual Future<StoreEntity> createStore(const StoreEntity& store) = 0;
  [[nodiscard]] virtual Future<StoreEntity> updateStore(const StoreEntity& store) = 0;
  // Gives nothing back, so a caller that keeps a list has to remove the store by the id it passed.
  [[nodiscard]] virtual Future<void> deleteStore(const QString& id) = 0;
};

// An aggregate without a constructor: the builders fill the repository with braces, so it must
// stay the first member. Copies of a use case share one repository.
struct GetOrganization {
  std::shared_ptr<SettingsRepository> repository;
  [[nodiscard]] Future<OrgEntity> call() const { return repository->getOrganization(); }
};

struct UpdateOrganization {
  std::shared_ptr<SettingsRepository> repository;
  [[nodiscard]] Future<OrgEntity> call(const OrgEntity& org) const { return repository->updateOrganization(org); }
};

struct GetOrgSettings {
  std::shared_ptr<SettingsRepository> repository;
  [[nodiscard]] Future<OrgSettingsEntity> call() const { return repository->getOrgSettings(); }
};

struct UpdateOrgSettings {
  std::shared_ptr<SettingsRepository> repository;
  [[nodiscard]] Future<OrgSettingsEntity> call(const OrgSettingsEntity& settings) const {
    return repository->updateOrgSettings(settings);
  }
};

struct ListStores {
  std::shared_ptr<SettingsRepository> repository;
  [[nodiscard]] Future<QList<StoreEntity>> call() const { return repository->listStores(); }
};

struct CreateStore {
  std::shared_ptr<SettingsRepository> repository;
  [[nodiscard]] Future<StoreEntity> call(const StoreEntity& store) const { return repository->createStore(store); }
};

struct UpdateStore {
  std::shared_ptr<SettingsRepository> repository;
  [[nodiscard]] Future<StoreEntity> call(const StoreEntity& store) const { return repository->updateStore(store); }
};

struct DeleteStore {
  std::shared_ptr<SettingsRepository> repository;
  [[nodiscard]] Future<void> call(const QString& id) const { return repository->deleteStore(id); }
};

}  // namespace morvia
